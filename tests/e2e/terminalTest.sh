# The start-up terminal: taken over quietly for the run and handed back
# exactly as found however the run ends (a signal, a crash, the break key).
# Usage: bash terminalTest.sh KALMERON FRAMEDUMP
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

kalmeron=$1
command -v python3 >/dev/null 2>&1 || e2eFail "python3 is not installed (it drives the pseudo-terminal)"

startXvfb
E2E_WORK=$e2eWork python3 -u "$(dirname "${BASH_SOURCE[0]}")/terminalHandBack.py" "$kalmeron" ||
    e2eFail "the terminal was not handed back as found"
