#!/bin/sh
# Runs Printrun's printcore and our host over the printer fault table side by side
# (compare_printcore.py --fault-table). Installs Debian's printrun first when printcore is missing.
# A benchmark run by hand, not part of the tests.
# Usage: run_fault_table_comparison.sh [BUILD_DIR]   (default: build beside the source)
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
if ! python3 -c 'import sys; sys.path.insert(0, "/usr/lib/python3/dist-packages"); import printrun.printcore' 2>/dev/null
then
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    $sudo apt-get install -y --no-install-recommends printrun
fi
exec python3 "$here/compare_printcore.py" --fault-table "$build/bin/Fabrivo.Printer.Tests" --limit 30
