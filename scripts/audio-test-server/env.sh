# Sourced by the helpers: the environment of the private server whose state lives in folder $1. Nothing here
# reaches a person's own sound server: its home, runtime folder, state and socket are all inside that folder.
qb_audio_env() {
  local dir=$1
  export HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" XDG_RUNTIME_DIR="$dir/runtime"
  export PULSE_RUNTIME_PATH="$dir/runtime/pulse" PULSE_STATE_PATH="$dir/state"
  export PULSE_SERVER="unix:$dir/runtime/pulse/native"
  unset PULSE_SINK PULSE_SOURCE PULSE_COOKIE DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
}
