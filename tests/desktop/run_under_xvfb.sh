#!/bin/sh
# Runs a desktop test binary under a virtual X display. Exit code 77 (skipped) when xvfb-run is missing.
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is not installed: desktop test skipped"
  exit 77
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
