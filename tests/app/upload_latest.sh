#!/bin/sh
# contrib/upload-latest with stand-ins for curl and rsync on PATH: each file
# goes up under its name and, with VENNO_UPLOAD_AS, under the fixed name;
# failed attempts are retried up to VENNO_UPLOAD_TRIES; the password never
# appears in any program's arguments; bad settings are one line and status
# 2. shellcheck checks the script where it is installed.
# Usage: upload_latest.sh SCRIPT
set -u
script=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
failed=0
fail() {
  echo "FAILED: $*"
  for f in calls stdin errors; do [ -f "$folder/$f" ] && { echo "$f:"; cat "$folder/$f"; }; done
  failed=1
}

if command -v shellcheck >/dev/null 2>&1; then
  shellcheck "$script" || fail "shellcheck"
else
  echo "shellcheck not installed: its check skipped"
fi

# Stand-ins: record their arguments and standard input, and fail while
# $folder/failures holds a count above 0.
mkdir "$folder/bin"
for tool in curl rsync; do
  cat >"$folder/bin/$tool" <<STUB
#!/bin/sh
echo "$tool \$*" >>"$folder/calls"
cat >>"$folder/stdin"
left=\$(cat "$folder/failures" 2>/dev/null || echo 0)
[ "\$left" -gt 0 ] || exit 0
echo \$((left - 1)) >"$folder/failures"
exit 1
STUB
  chmod +x "$folder/bin/$tool"
done
printf 'station:s3cret-word\n' >"$folder/credentials"
chmod 600 "$folder/credentials"
: >"$folder/plot.png"
: >"$folder/picture.png"

run() { # FAILURES TO, then the files
  rm -f "$folder/calls" "$folder/stdin"
  echo "$1" >"$folder/failures"
  to=$2
  shift 2
  status=0
  PATH="$folder/bin:$PATH" VENNO_UPLOAD_TO="$to" VENNO_UPLOAD_CREDENTIALS="$folder/credentials" \
    VENNO_UPLOAD_AS=latest.png VENNO_UPLOAD_TRIES=3 VENNO_UPLOAD_WAIT=0 \
    sh "$script" "$@" 2>"$folder/errors" </dev/null || status=$?
}

# SFTP: two failures on the way, retried; each file, then the picture as latest.png.
run 2 sftp://example.invalid/pub/grabs/ "$folder/plot.png" "$folder/picture.png"
[ "$status" -eq 0 ] || fail "sftp: exit status $status"
[ "$(grep -c '^curl ' "$folder/calls")" -eq 5 ] || fail "sftp: not 3 uploads and 2 retries"
grep -q "upload-file $folder/picture.png sftp://example.invalid/pub/grabs/.latest.png.part --quote -rename /pub/grabs/.latest.png.part /pub/grabs/latest.png" "$folder/calls" ||
  fail "sftp: latest.png not written whole and renamed"
grep -q 's3cret' "$folder/calls" && fail "sftp: the password is in curl's arguments"
grep -q '^user = "station:s3cret-word"$' "$folder/stdin" || fail "sftp: curl did not get the credentials"

# FTP: RNFR and RNTO in the URL's folder.
run 0 ftp://example.invalid/grabs/ "$folder/picture.png"
[ "$status" -eq 0 ] && grep -q -- "--quote -RNFR .latest.png.part --quote -RNTO latest.png" "$folder/calls" ||
  fail "ftp: status $status"

# rsync over ssh with the key named in the environment; every attempt fails.
run 9 station@example.invalid:grabs/ "$folder/picture.png"
[ "$status" -eq 1 ] || fail "rsync: exit status $status, expected 1"
[ "$(grep -c "^rsync --timeout=60 -e ssh -i $folder/credentials -o BatchMode=yes -- $folder/picture.png station@example.invalid:grabs/picture.png\$" "$folder/calls")" -eq 3 ] ||
  fail "rsync: not 3 attempts with the key"
[ "$(wc -l <"$folder/errors")" -eq 1 ] && grep -q "not uploaded .* after 3 attempts" "$folder/errors" ||
  fail "rsync: not one line telling the failure"
grep -q 'latest.png' "$folder/calls" && fail "rsync: latest.png replaced by a picture that did not go"

# Bad settings: one line and status 2, nothing run.
for case in "VENNO_UPLOAD_TO=" "VENNO_UPLOAD_CREDENTIALS=$folder/missing" "VENNO_UPLOAD_TRIES=x"; do
  rm -f "$folder/calls"
  status=0
  env PATH="$folder/bin:$PATH" VENNO_UPLOAD_TO=ftp://example.invalid/ "$case" \
    sh "$script" "$folder/picture.png" 2>"$folder/errors" || status=$?
  [ "$status" -eq 2 ] && [ "$(wc -l <"$folder/errors")" -eq 1 ] && [ ! -e "$folder/calls" ] ||
    fail "$case: status $status"
done
exit $failed
