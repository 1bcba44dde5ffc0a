#!/usr/bin/env bash
# Builds everything, makes the sample system in sample/ when it is missing,
# and opens the user editor VNTXUSER on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh build
if [ ! -f sample/USERS.BBS ]; then
  build/bin/MKSAMPLE sample
fi
cd sample
cp -f ../build/bin/VNTXUSER.HLP . 2>/dev/null || true
exec ../build/bin/VNTXUSER
