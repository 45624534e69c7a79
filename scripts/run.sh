#!/usr/bin/env bash
# Installs what is needed, builds and starts Velmora.
# With no USB serial adapter plugged in (or VELMORA_SIM=1), COM1 stands for the
# virtual board velmora-sim on a pseudo-terminal, shown in a window of its own
# (velmora-sim --view) beside the program's; its EEPROM and frame log live in
# ${XDG_STATE_HOME:-~/.local/state}/velmora. VELMORA_SIM=0 forces a real board.
# Extra arguments go to velmora (for example --com2 /dev/ttyS0).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
BUILD_TARGETS="velmora velmora-sim" scripts/build.sh
app=build/src/app/velmora

use_sim=${VELMORA_SIM:-auto}
if [ "$use_sim" = auto ]; then
  use_sim=1
  compgen -G '/dev/ttyUSB*' >/dev/null || compgen -G '/dev/ttyACM*' >/dev/null && use_sim=0
fi
if [ "$use_sim" = 0 ]; then
  exec "$app" "$@"
fi

state=${XDG_STATE_HOME:-$HOME/.local/state}/velmora
mkdir -p "$state"
coproc SIM { exec build/tools/velmora-sim --view --eeprom "$state/eeprom.bin" --log "$state/sim.log"; }
trap 'kill "$SIM_PID" 2>/dev/null || true' EXIT
if ! read -r device <&"${SIM[0]}" 2>/dev/null || [ -z "$device" ]; then
  echo "velmora-sim did not start (see its message above)" >&2
  exit 1
fi
echo "Virtual board on $device (frame log: $state/sim.log)"
"$app" --com1 "$device" "$@"
