# A phone's budget for the benchmarks that run the app, sourced: phone_budget_start makes a CPU
# cap that gives what runs in it one core at a third of its speed, and sets $phone_run to the
# words that run a command inside it (pinned to that core); phone_budget_stop removes the cap.
# $phone_budget says in words what the cap is. Without phone_budget_start, $phone_run is empty
# and the command runs as it is.
#
# The cap is a CFS bandwidth limit of 1 ms of CPU time in every 3 ms, so that no stretch of work
# waits more than 2 ms for its share (a limit of 33 ms in 100 would let a frame run at full
# speed and then stall it for 67). Tried in this order, as root:
#   - cgroup v2: a group under /sys/fs/cgroup with cpu.max "1000 3000";
#   - cgroup v1: a group under /sys/fs/cgroup/cpu with cpu.cfs_period_us 3000 and
#     cpu.cfs_quota_us 1000;
#   - systemd-run --scope -p CPUQuota=33% -p CPUQuotaPeriodSec=3ms, when systemd runs the machine.
# The core is PHONE_CORE when set, else the last one this shell may use. Other programs on that
# core take from its time too: on a busy machine the figures are a phone's at best.
phone_run=()
phone_budget=
phone_group=

phone_budget_start() {
  local core=${PHONE_CORE:-}
  if [ -z "$core" ]; then
    core=$(taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' | tail -n 1 | sed 's/.*-//')
  fi
  command -v taskset >/dev/null || { echo "phone budget: taskset is missing (util-linux)" >&2; return 1; }
  local name="orvani-phone-$$"
  if [ -f /sys/fs/cgroup/cgroup.controllers ] && grep -qw cpu /sys/fs/cgroup/cgroup.controllers &&
    mkdir "/sys/fs/cgroup/$name" 2>/dev/null; then
    if echo "1000 3000" >"/sys/fs/cgroup/$name/cpu.max" 2>/dev/null; then
      phone_group="/sys/fs/cgroup/$name"
      phone_budget="cgroup v2 cpu.max 1000/3000 us, core $core"
    else
      rmdir "/sys/fs/cgroup/$name"
    fi
  fi
  if [ -z "$phone_group" ] && [ -d /sys/fs/cgroup/cpu ] && mkdir "/sys/fs/cgroup/cpu/$name" 2>/dev/null; then
    if echo 3000 >"/sys/fs/cgroup/cpu/$name/cpu.cfs_period_us" 2>/dev/null &&
      echo 1000 >"/sys/fs/cgroup/cpu/$name/cpu.cfs_quota_us" 2>/dev/null; then
      phone_group="/sys/fs/cgroup/cpu/$name"
      phone_budget="cgroup v1 cpu.cfs_quota_us 1000 of cpu.cfs_period_us 3000, core $core"
    else
      rmdir "/sys/fs/cgroup/cpu/$name"
    fi
  fi
  if [ -n "$phone_group" ]; then
    # The command joins the group before it becomes the program: all its threads are in it.
    phone_run=(sh -c 'echo $$ >"$1/cgroup.procs" && shift && exec "$@"' phone-budget "$phone_group"
      taskset -c "$core")
    return 0
  fi
  if command -v systemd-run >/dev/null && [ -d /run/systemd/system ]; then
    phone_run=(systemd-run --quiet --scope -p CPUQuota=33% -p CPUQuotaPeriodSec=3ms taskset -c "$core")
    phone_budget="systemd-run CPUQuota=33% in periods of 3 ms, core $core"
    return 0
  fi
  echo "phone budget: no CPU cap is possible here: neither a cgroup (v2 cpu.max or v1" \
    "cpu.cfs_quota_us) can be made under /sys/fs/cgroup (run as root), nor does systemd run the machine" >&2
  return 1
}

phone_budget_stop() {
  if [ -n "$phone_group" ]; then
    rmdir "$phone_group" 2>/dev/null || true
    phone_group=
  fi
}
