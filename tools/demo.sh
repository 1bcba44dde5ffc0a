#!/usr/bin/env bash
# Builds everything, makes the sample system in sample/ when it is missing,
# and runs the main job on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh build
if [ ! -f sample/USERS.BBS ]; then
  build/bin/MKSAMPLE sample
fi
cd sample
../build/bin/COMPACT -B
