#!/usr/bin/env bash
# kvor-mz-cli's bash completion: commands, each command's options, baud rates, COM numbers of
# the ports present. Usage: completion_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source "$1/packaging/bash-completion/kvor-mz-cli"
tool="$2/kvor-mz-cli"
status=0

# Completes the words given (the last one is the word being typed).
complete_words() {
  COMP_WORDS=("$tool" "$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _kvor_mz_cli
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {  # EXPECTED WORDS...
  local expected=$1
  shift
  local got
  got=$(complete_words "$@")
  if [ "$got" != "$expected" ]; then
    echo "FAIL: kvor-mz-cli $*: got '$got', expected '$expected'" >&2
    status=1
  fi
}

expect "record record-csv run" "r"
expect "scan send" "s"
expect "115200" run --baud 11
expect "--eeprom" get --port COM1 --e
expect "--interval" record --in
expect "0 1" run --mqtt-qos ""
expect "mqtt:// mqtts://" run --mqtt ""
expect "19200" --port COM1 baud 19
expect "--json" --port COM3 scan --j
expect "--port" --po
# COM numbers of the ports the tool lists.
first=$("$tool" ports 2>/dev/null | awk 'NR == 1 {print $1}')
if [ -n "$first" ]; then
  got=$(complete_words identify --port "$first")
  [[ " $got " == *" $first "* ]] || { echo "FAIL: --port $first: got '$got'" >&2; status=1; }
fi
[ $status -eq 0 ] && echo "completion: as expected"
exit $status
