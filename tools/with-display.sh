#!/usr/bin/env bash
# Runs a command with a display: the current one, or a private Xvfb server.
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1024x768x24 +extension GLX" "$@"
