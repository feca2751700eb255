#!/usr/bin/env bash
# The MQTT stream's systemd template unit: systemd-analyze verify passes it without a word (an
# instance of it, started on the tool this build made, with the example options file), and
# finds the faults planted in a copy. Without systemd-analyze: the unit's sections and keys.
# Usage: stream_unit_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$1
build=$2
unit="$source/packaging/systemd/kvor-mz-stream@.service"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

instance() {  # FILE: the unit as instance "line1", on this build's tool and the example options
  sed -e "s|/usr/bin/kvor-mz-cli|$build/kvor-mz-cli|" \
      -e "s|/etc/default/kvor-mz-stream-%i|$source/packaging/systemd/kvor-mz-stream.default|" \
      "$unit" >"$1"
}

if command -v systemd-analyze >/dev/null; then
  instance "$work/kvor-mz-stream@line1.service"
  out=$(systemd-analyze verify --man=no "$work/kvor-mz-stream@line1.service" 2>&1) || {
    echo "FAIL: systemd-analyze verify: $out" >&2
    exit 1
  }
  [ -z "$out" ] || { echo "FAIL: systemd-analyze verify says: $out" >&2; exit 1; }
  # The check finds a wrong value and a missing program.
  sed -i 's/^Type=exec/Type=exce/' "$work/kvor-mz-stream@line1.service"
  out=$(systemd-analyze verify --man=no "$work/kvor-mz-stream@line1.service" 2>&1 || true)
  grep -q "service type" <<<"$out" || { echo "FAIL: a wrong Type= passed: $out" >&2; exit 1; }
  instance "$work/kvor-mz-stream@line2.service"
  sed -i "s|$build/kvor-mz-cli|$work/missing|" "$work/kvor-mz-stream@line2.service"
  if systemd-analyze verify --man=no "$work/kvor-mz-stream@line2.service" >/dev/null 2>&1; then
    echo "FAIL: a missing program passed" >&2
    exit 1
  fi
  echo "systemd-analyze verify: clean"
  exit 0
fi

# No systemd here: sections and keys as systemd would read them.
awk '
  /^[ \t]*(#|;|$)/ { next }
  /^\[(Unit|Service|Install)\]$/ { section = $0; next }
  /^\[/ { print "unknown section " $0; bad = 1; next }
  section == "" { print "a key before any section: " $0; bad = 1; next }
  !/^[A-Za-z]+=/ { print "not KEY=VALUE: " $0; bad = 1 }
  END { exit bad }
' "$unit"
grep -q '^ExecStart=/usr/bin/kvor-mz-cli run ' "$unit"
grep -q '^EnvironmentFile=/etc/default/kvor-mz-stream-%i$' "$unit"
grep -q '^WantedBy=multi-user.target$' "$unit"
echo "unit syntax: clean (no systemd-analyze here)"
