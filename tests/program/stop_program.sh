# Sourced by the program tests: stop_program PID sends the program SIGTERM once SDL has
# taken it over (it then becomes a quit event). A program that has already ended is left to
# the caller's exit status check. Until its exec a background subshell still holds the
# test shell's own handlers, so only the program's own process counts. Needs PROGRAM.
program_exe=$(readlink -f "$PROGRAM")
stop_program() {
  local pid=$1 i mask
  for i in $(seq 1 600); do
    kill -0 "$pid" 2>/dev/null || return 0
    mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
    if [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$program_exe" ] && (( (16#$mask >> 14) & 1 )); then
      kill -TERM "$pid" 2>/dev/null || true
      return 0
    fi
    sleep 0.05
  done
  kill -KILL "$pid" 2>/dev/null || true
}
