# The start-up terminal: taken over quietly for the run and handed back
# exactly as found however the run ends (a signal, a crash, the break key).
# Usage: bash terminalTest.sh KALMERON FRAMEDUMP
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

needTool python3 "it drives the pseudo-terminal"

startXvfb
E2E_WORK=$e2eWork python3 -u "$e2eDir/terminalHandBack.py" "$kalmeron" ||
    e2eFail "the terminal was not handed back as found"
