#pragma once
// What both programs' --version prints below their name and version.

namespace kalmeron {

inline constexpr char versionNotice[] =
    "Copyright (C) 2026 The kalmeron developers\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace kalmeron
