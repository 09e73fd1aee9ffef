#pragma once
// The floating-point behaviour the numeric model needs, set explicitly at
// start-up: x87 extended precision, round to nearest, every exception
// masked (each store and conversion checks its own result, so a failure is
// reported at the operation that caused it).
void setUpFloatingPoint();
