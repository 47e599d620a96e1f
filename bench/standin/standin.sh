# Sourced by the stand-in benchmarks: starts orvani-standin from a build folder with demo data
# on a free port with a key of its own, and signs in as the first demo agent.
#
# After `start_standin BUILD_DIR`: $work (a temporary folder, removed at exit), $key, $port,
# $pid, $ca. After `sign_in BUILD_DIR`: $memid, $token, $session (JSON of both), and `post OP BODY`.

for tool in curl jq openssl; do
    command -v "$tool" > /dev/null || { echo "$0: $tool is missing (Debian package: $tool)" >&2; exit 2; }
done

work="$(mktemp -d)"
pid=""
cleanup() {
    if [[ -n "$pid" ]] && kill -0 "$pid" 2> /dev/null; then
        kill -TERM "$pid"
        wait "$pid" || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

start_standin() {  # BUILD_DIR
    local standin="$1/standin/orvani-standin"
    [[ -x "$standin" ]] || { echo "$0: no $standin; build the orvani-standin target first" >&2; exit 2; }
    # A key for this run only.
    key="$(openssl rand -hex 16)"
    ORVANI_SERVICE_KEY="$key" "$standin" --port 0 --data "$work/data" --seed demo > "$work/stdout" 2> "$work/standin.log" &
    pid=$!
    port=""
    for _ in $(seq 600); do
        port="$(sed -n 's|^orvani-standin listening on https://127\.0\.0\.1:\([0-9]*\)$|\1|p' "$work/stdout")"
        [[ -n "$port" ]] && break
        kill -0 "$pid" 2> /dev/null || { cat "$work/standin.log" >&2; exit 1; }
        sleep 0.1
    done
    [[ -n "$port" ]] || { echo "$0: the stand-in did not get ready" >&2; exit 1; }
    ca="$work/data/ca.pem"
}

post() {  # OPERATION BODY
    curl -sS --cacert "$ca" -H "Authorization: $key" \
        -H "Content-Type: application/x-www-form-urlencoded" -d "$2" "https://localhost:$port/apis/v1.0.3/$1"
}

sign_in() {  # BUILD_DIR
    # The demo agent's PIN is a build setting; read it from the build's cache.
    local pin
    pin="$(sed -n 's/^ORVANI_DEMO_PIN:STRING=//p' "$1/CMakeCache.txt" 2>/dev/null || true)"
    [[ -n "$pin" ]] || { echo "$0: ORVANI_DEMO_PIN not found in $1/CMakeCache.txt" >&2; exit 2; }
    local reply
    reply="$(post memberlogin "$(jq -cn --arg pin "$pin" '{username: "0812345678", password: $pin, app_version: "1.0.10", osmobile: "android", deviceid: "bench"}')")"
    memid="$(jq -r '.returnInfo[-1].memId' <<< "$reply")"
    token="$(jq -r '.returnInfo[-1].memToken' <<< "$reply")"
    [[ "$token" != null && -n "$token" ]] || { echo "$0: sign-in refused: $(jq -r .returnMessage <<< "$reply")" >&2; exit 1; }
    session="$(jq -cn --arg m "$memid" --arg t "$token" '{memid: $m, token: $t}')"
}
