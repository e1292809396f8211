#!/bin/sh
# Runs a command on a fresh Xvfb display with its own D-Bus session bus, so window tests can run in
# parallel: Xvfb picks a free display number itself (-displayfd), avoiding xvfb-run -a's race.
#   with-display.sh COMMAND [ARG...]
# TARVEK_SCREEN sets the screen's size and depth (default 1600x1200x24).
set -eu
xvfb_pid=""
fifo_dir=$(mktemp -d)
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -rf "$fifo_dir"' EXIT
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 "${TARVEK_SCREEN:-1600x1200x24}" -nolisten tcp 3>"$fifo_dir/display" 2>"$fifo_dir/xvfb.log" &
xvfb_pid=$!
read -r display_number <"$fifo_dir/display"
export DISPLAY=":$display_number"
unset WAYLAND_DISPLAY
# No accessibility bus: it only adds a second daemon and noise on standard error.
export NO_AT_BRIDGE=1
status=0
dbus-run-session -- "$@" || status=$?
exit "$status"
