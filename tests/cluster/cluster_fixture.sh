# shellcheck shell=bash
# A one-node Slurm cluster and an OpenSSH server for tests, each started inside a folder the
# caller gives and stopped by the process ids it started. Source this file from bash; it needs
# root (munged, slurmctld, slurmd and sshd run as root here, as in CI).
#
#   cluster_slurm_start DIR   munged, slurmctld and slurmd with a key, ports and state of their
#                             own in DIR; exports SLURM_CONF and returns when sinfo shows the
#                             node idle. Sets cluster_slurm_node (the node's name) and
#                             cluster_slurm_cpus (its CPUs).
#   cluster_ssh_start DIR     sshd on 127.0.0.1 on a port of its own, with a host key and a
#                             client key made for the run. Sets cluster_ssh (the ssh command
#                             that reaches it under any host name: for GNU parallel's --ssh or
#                             PARALLEL_SSH), cluster_ssh_login (an sshlogin for parallel -S) and
#                             cluster_ssh_port.
#   cluster_stop_all          stops everything started, newest first (cancelling the cluster's
#                             jobs first); also run by the EXIT trap that the start functions
#                             set, so the daemons stop whether the test passes or fails.
#   cluster_remove_on_exit P  removes P (a folder) after the daemons have stopped at exit.
#
# Call the start functions in the test's own shell, not in a subshell or $(...): the daemons
# must be its children for the stop to wait for them. DIR must exist, be empty and have no
# white space in its path (slurm.conf and sshd_config take paths unquoted). The start functions
# return non-zero with a message and the daemons' logs on standard error when something does not
# come up; under set -e the test then ends and the EXIT trap stops what did start.

# Bounded waits, in seconds. A daemon comes up in well under a second on an idle machine; the
# bounds leave room for a machine busy with a parallel build.
cluster_start_timeout=60
cluster_stop_timeout=30

# Pids and names of the started daemons, oldest first; folders to remove at exit.
cluster_pids=()
cluster_names=()
cluster_remove=()
cluster_trap_set=0
# Log files of the daemons, shown when a start fails.
cluster_logs=()

# Says what went wrong; the caller then returns 1. (A function that failed here itself would end
# a caller under set -e before it could show the logs.)
cluster_error() {
  echo "cluster_fixture: $*" >&2
}

cluster_show_logs() {
  local log
  for log in "${cluster_logs[@]}"; do
    [ -s "$log" ] || continue
    echo "----- $log (last 40 lines) -----" >&2
    tail -n 40 "$log" >&2
  done
}

cluster_check_folder() {
  local dir=$1 problem=""
  if [ "$(id -u)" -ne 0 ]; then
    problem="the daemons run as root: run this test as root"
  elif [ ! -d "$dir" ]; then
    problem="'$dir': no such folder"
  elif [[ "$dir" == *[[:space:]]* ]]; then
    problem="'$dir': the folder's path must not hold white space"
  elif [[ "$dir" != /* ]]; then
    problem="'$dir': give an absolute path"
  elif [ -n "$(ls -A "$dir")" ]; then
    problem="'$dir': the folder must be empty"
  fi
  [ -z "$problem" ] || { cluster_error "$problem"; return 1; }
}

cluster_require() {
  local program
  for program in "$@"; do
    command -v "$program" >/dev/null || {
      cluster_error "'$program' is missing (scripts/install_build_tools.sh installs it)"
      return 1
    }
  done
}

cluster_set_trap() {
  [ "$cluster_trap_set" -eq 0 ] || return 0
  trap cluster_on_exit EXIT
  # A signal ends the test through its EXIT trap.
  trap 'exit 130' INT
  trap 'exit 143' TERM
  cluster_trap_set=1
}

cluster_remove_on_exit() {
  cluster_remove+=("$1")
  cluster_set_trap
}

cluster_remove_folders() {
  local folder
  for folder in "${cluster_remove[@]}"; do rm -rf -- "$folder"; done
  cluster_remove=()
}

# The EXIT trap: every stop is tried whatever fails, and the test keeps its exit status.
cluster_on_exit() {
  local status=$?
  set +e
  cluster_stop_all
  cluster_remove_folders
  exit "$status"
}

# Starts a daemon in the background with its console in LOG and records its pid. The daemon
# must stay in the foreground (-D, -F), so that the pid is its own.
cluster_spawn() {
  local name=$1 log=$2
  shift 2
  "$@" >"$log" 2>&1 </dev/null &
  cluster_pids+=("$!")
  cluster_names+=("$name")
  cluster_logs+=("$log")
  cluster_set_trap
}

# True while the process runs; a child that has ended but is not yet reaped (a zombie) counts
# as ended.
cluster_alive() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  # The state follows the command name, which is in parentheses and may hold spaces.
  stat=${stat##*) }
  [ -n "$stat" ] && [ "${stat:0:1}" != Z ]
}

# Names a daemon started so far that has already ended, if any.
cluster_ended_daemon() {
  local i
  for i in "${!cluster_pids[@]}"; do
    if ! cluster_alive "${cluster_pids[$i]}"; then
      echo "${cluster_names[$i]} (pid ${cluster_pids[$i]})"
      return
    fi
  done
}

# Waits until COMMAND succeeds, at most cluster_start_timeout seconds, while the daemons live.
cluster_wait_for() {
  local what=$1 deadline=$((SECONDS + cluster_start_timeout)) ended
  shift
  until "$@" >/dev/null 2>&1; do
    ended=$(cluster_ended_daemon)
    if [ -n "$ended" ]; then
      cluster_error "$ended ended while waiting for $what"
    elif [ "$SECONDS" -ge "$deadline" ]; then
      cluster_error "$what did not come up within $cluster_start_timeout s"
    else
      sleep 0.2
      continue
    fi
    cluster_show_logs
    return 1
  done
}

# Stops one daemon by its pid: SIGTERM, a bounded wait, then SIGKILL; reaps it.
cluster_stop_pid() {
  local pid=$1 name=$2 deadline=$((SECONDS + cluster_stop_timeout))
  kill -TERM "$pid" 2>/dev/null || true
  while cluster_alive "$pid" && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
  if cluster_alive "$pid"; then
    echo "cluster_fixture: $name (pid $pid) did not stop within $cluster_stop_timeout s: killed" >&2
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
}

# TCP ports free on this machine, one a line: no socket of any state uses them. They are drawn
# at random below the kernel's range for outgoing connections' ports, so that no connection
# takes one before its daemon binds it, and another run drawing at the same moment draws others.
cluster_free_ports() {
  local count=$1 low floor=10000 port ports=()
  read -r low _ </proc/sys/net/ipv4/ip_local_port_range
  [ "$low" -gt $((floor + 100)) ] || floor=1024
  while [ ${#ports[@]} -lt "$count" ]; do
    port=$((floor + (RANDOM * 32768 + RANDOM) % (low - floor)))
    [[ " ${ports[*]} " == *" $port "* ]] && continue
    [ -z "$(ss --no-header --tcp --all --numeric "sport = :$port")" ] || continue
    ports+=("$port")
  done
  printf '%s\n' "${ports[@]}"
}

# ----- Slurm ---------------------------------------------------------------------------------

cluster_munge_works() {
  munge --socket="$1" --no-input | unmunge --socket="$1"
}

cluster_node_idle() {
  [ "$(sinfo --noheader --Node --nodes="$cluster_slurm_node" --format=%t)" = idle ]
}

cluster_slurm_start() {
  local dir=$1
  cluster_check_folder "$dir" || return
  cluster_require ss munged mungekey munge unmunge slurmctld slurmd sinfo scontrol squeue \
    scancel || return

  # munged wants its socket folder searchable by every user, its key private to its user.
  chmod 0711 "$dir"
  mkdir -m 0700 "$dir/munge" "$dir/state"
  mkdir -m 0755 "$dir/munge-socket" "$dir/spool" "$dir/logs"
  local socket=$dir/munge-socket/munge.socket
  mungekey --create --keyfile="$dir/munge/munge.key" ||
    { cluster_error "mungekey could not make a key"; return 1; }
  cluster_spawn munged "$dir/logs/munged.console" munged --foreground --socket="$socket" \
    --key-file="$dir/munge/munge.key" --pid-file="$dir/munge/munged.pid" \
    --log-file="$dir/logs/munged.log" --seed-file="$dir/munge/munged.seed"
  cluster_wait_for munged cluster_munge_works "$socket" || return

  # CommunicationParameters NoInAddrAny and NoCtldInAddrAny make the daemons bind the address
  # that this host's name resolves to instead of every address: it must be a loopback address,
  # and the daemons then talk to each other on it.
  local host address
  host=$(hostname -s)
  address=$(getent ahostsv4 "$(hostname)" | awk 'NR == 1 { print $1 }')
  case "$address" in
    127.*) ;;
    *)
      cluster_error "this host's name '$(hostname)' resolves to '${address:-nothing}', not to a" \
        "loopback address; the test cluster binds that address and must stay on this machine:" \
        "map the name to 127.0.1.1 in /etc/hosts"
      return 1
      ;;
  esac
  # The node as slurmd finds this machine (CPUs, sockets, cores, threads, memory).
  local hardware
  hardware=$(slurmd -C | head -n 1 | tr ' ' '\n' |
    grep -E '^(CPUs|Boards|SocketsPerBoard|CoresPerSocket|ThreadsPerCore|RealMemory)=' |
    tr '\n' ' ') || { cluster_error "slurmd -C could not describe this machine"; return 1; }
  # shellcheck disable=SC2034  # for the caller
  cluster_slurm_cpus=$(tr ' ' '\n' <<<"$hardware" | sed -n 's/^CPUs=//p')
  cluster_slurm_node=$host
  local ctld_port slurmd_port
  { read -r ctld_port && read -r slurmd_port; } < <(cluster_free_ports 2)

  : >"$dir/plugstack.conf"
  cat >"$dir/slurm.conf" <<EOF
# A one-node cluster for a test: this machine is controller and node, on a loopback address.
ClusterName=kesttest
SlurmctldHost=$host($address)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
CommunicationParameters=NoInAddrAny,NoCtldInAddrAny
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/logs/slurmctld.log
SlurmdLogFile=$dir/logs/slurmd.log
PlugStackConfig=$dir/plugstack.conf
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
MailProg=/bin/true
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
# Finished jobs stay known to scontrol for an hour: the test reads their exit codes there.
MinJobAge=3600
KillWait=5
NodeName=$host NodeAddr=$address ${hardware}State=UNKNOWN
PartitionName=test Nodes=$host Default=YES MaxTime=INFINITE State=UP
EOF
  # The client commands read this configuration; Slurm settings of the caller's environment
  # (a test started inside a real Slurm job, for instance) would steer them elsewhere.
  local variable
  for variable in $(compgen -e); do
    case "$variable" in
      SLURM_* | SBATCH_* | SALLOC_* | SRUN_* | SQUEUE_* | SINFO_* | SCONTROL_*) unset "$variable" ;;
    esac
  done
  export SLURM_CONF=$dir/slurm.conf
  # slurmctld -D and slurmd -D copy their logs to their consoles; slurmd's log file also holds
  # what the job steps log.
  cluster_logs+=("$dir/logs/slurmd.log")

  cluster_spawn slurmctld "$dir/logs/slurmctld.console" slurmctld -D -f "$SLURM_CONF"
  cluster_spawn slurmd "$dir/logs/slurmd.console" slurmd -D -f "$SLURM_CONF" \
    -N "$cluster_slurm_node"
  cluster_wait_for "the Slurm node $cluster_slurm_node (idle in sinfo)" cluster_node_idle
}

# Cancels every job of the test cluster and waits until its node is idle again, so that no job
# step outlives slurmd.
cluster_slurm_drain() {
  local jobs deadline=$((SECONDS + cluster_stop_timeout))
  jobs=$(squeue --noheader --format=%A 2>/dev/null | sort -u) || jobs=""
  [ -n "$jobs" ] || return 0
  # shellcheck disable=SC2086  # one job id a word
  scancel $jobs 2>/dev/null || true
  until cluster_node_idle 2>/dev/null; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "cluster_fixture: the jobs $jobs did not end within $cluster_stop_timeout s" >&2
      return 0
    fi
    sleep 0.2
  done
}

# ----- OpenSSH -------------------------------------------------------------------------------

cluster_ssh_start() {
  local dir=$1
  cluster_check_folder "$dir" || return
  cluster_require ss /usr/sbin/sshd ssh ssh-keygen || return
  chmod 0711 "$dir"
  local user
  user=$(id -un)
  if ! ssh-keygen -q -t ed25519 -N '' -C kest-test-host -f "$dir/host_key" ||
    ! ssh-keygen -q -t ed25519 -N '' -C kest-test-client -f "$dir/client_key"; then
    cluster_error "ssh-keygen could not make the keys"
    return 1
  fi
  cp "$dir/client_key.pub" "$dir/authorized_keys"
  cluster_ssh_port=$(cluster_free_ports 1)

  cat >"$dir/sshd_config" <<EOF
# An ssh server for a test: 127.0.0.1 only, keys made for the test, no PAM, no passwords.
ListenAddress 127.0.0.1:$cluster_ssh_port
HostKey $dir/host_key
PidFile $dir/sshd.pid
AuthorizedKeysFile $dir/authorized_keys
AllowUsers $user
PermitRootLogin prohibit-password
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
# The test's folders lie below /tmp, which every user may write: sshd's check of the modes of
# the folders above authorized_keys would refuse them.
StrictModes no
X11Forwarding no
AllowTcpForwarding no
AllowAgentForwarding no
PermitTunnel no
PrintMotd no
# GNU parallel opens one connection a job slot at once (two 8-job hosts: 16); sshd's default
# drops unauthenticated connections beyond 10.
MaxStartups 100
EOF
  # Every host name reaches the test's server, whose host key alone is known: nothing leaves
  # 127.0.0.1, and no question about an unknown host key stops a run.
  printf 'kest-test-sshd %s\n' "$(cut -d ' ' -f 1,2 "$dir/host_key.pub")" >"$dir/known_hosts"
  cat >"$dir/ssh_config" <<EOF
Host *
  HostName 127.0.0.1
  Port $cluster_ssh_port
  User $user
  IdentityFile $dir/client_key
  IdentitiesOnly yes
  HostKeyAlias kest-test-sshd
  UserKnownHostsFile $dir/known_hosts
  GlobalKnownHostsFile /dev/null
  StrictHostKeyChecking yes
  UpdateHostKeys no
  CheckHostIP no
  BatchMode yes
  ConnectTimeout 10
  LogLevel ERROR
EOF
  cluster_ssh="ssh -F $dir/ssh_config"
  # shellcheck disable=SC2034  # for the caller
  cluster_ssh_login="$cluster_ssh 127.0.0.1"

  # Debian's sshd needs its privilege separation folder, made by its service at boot.
  [ -d /run/sshd ] || mkdir -m 0755 /run/sshd
  /usr/sbin/sshd -t -f "$dir/sshd_config" ||
    { cluster_error "sshd refuses its configuration $dir/sshd_config"; return 1; }
  cluster_spawn sshd "$dir/sshd.console" /usr/sbin/sshd -D -f "$dir/sshd_config" \
    -E "$dir/sshd.log"
  cluster_logs+=("$dir/sshd.log")
  # shellcheck disable=SC2086  # the command's words
  cluster_wait_for "sshd on 127.0.0.1:$cluster_ssh_port" $cluster_ssh localhost true
}

# ----- Stop ----------------------------------------------------------------------------------

cluster_stop_all() {
  local i
  if [ -n "${SLURM_CONF:-}" ] && [[ " ${cluster_names[*]} " == *" slurmctld "* ]]; then
    cluster_slurm_drain
  fi
  for ((i = ${#cluster_pids[@]} - 1; i >= 0; i--)); do
    cluster_stop_pid "${cluster_pids[$i]}" "${cluster_names[$i]}"
  done
  cluster_pids=()
  cluster_names=()
  return 0
}
