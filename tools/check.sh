#!/usr/bin/env bash
# Builds and runs every test once, under AddressSanitizer and
# UndefinedBehaviorSanitizer; then the normal build (the one sysops run)
# with its end-to-end smoke tests; then every fuzz target for a short
# budget (FUZZ_SECONDS, default 20; 0 skips them).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

bash tools/build.sh build-asan -DVNTX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
log=$(mktemp)
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j2 --timeout 900) | tee "$log"

# The programs as shipped, run end to end on real files and in tmux.
SMOKE='^(CompactProgram\.PacksTheSampleSystem|LineupExe\.PlainLinesWhenNotATerminal'
SMOKE+='|EndToEnd\.SearchJumpEditNameAndSecuritySave|NlMake\.IndexesTheNewestNodelistAndTheNamedLists'
SMOKE+='|KeycheckTmux\.ShowsTheRightCodeForEveryKey|InstallE2E\.SuiteRunsOnTheNewSystem'
SMOKE+='|Import\.QuickBbsUsers|RankmillProgram\.IntoAPipePlainLinesAndBothNames'
SMOKE+='|Change\.WalksAllFifteenTunesAndWraps|MenuEndToEnd\.EditSimulateViewAndSave'
SMOKE+='|TmuxTest\.TakeOverTypesOnTheNodeAndCtrlAltXReturns)$'
bash tools/build.sh build
(cd build && ctest --output-on-failure -j2 --timeout 600 -R "$SMOKE")

seconds=${FUZZ_SECONDS:-20}
if [ "$seconds" != 0 ]; then
  bash tools/fuzz.sh --time "$seconds"
fi

# The suite's count once more, last, for whoever reads only the end.
summary=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n1)
total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
failed=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$summary")
rm -f "$log"
echo "ctest: $((total - failed)) passed, $failed failed"
