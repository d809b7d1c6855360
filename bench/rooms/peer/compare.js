// The relay next to a peer, Colyseus, under one Node load client (load.js): toytactics-rooms at its
// default settings, the same on one thread, and the Colyseus server, each started afresh in turn every
// round (which goes first rotating), so all three see the same stretch of a shared host. Prints each
// one's deliveries per second (the median of one-second windows) and server CPU per delivery (user and
// system time from /proc over the same windows), then the ratios the relay is held to, each the median
// of the rounds' ratios. Run through run.sh, which installs the peer first.
//   node compare.js --relay=PATH [--rooms=100] [--procs=4] [--rounds=3] [--windows=3]
'use strict';
const { spawn, fork } = require('child_process');
const fs = require('fs');
const path = require('path');

const opt = { rooms: 100, procs: 4, rounds: 3, windows: 3, relay: '' };
for (const a of process.argv.slice(2)) {
  const m = /^--(\w+)=(.*)$/.exec(a);
  if (!m || !(m[1] in opt)) {
    console.error(`unknown option ${a}`);
    process.exit(2);
  }
  opt[m[1]] = typeof opt[m[1]] === 'number' ? Number(m[2]) : m[2];
}
if (!opt.relay || !fs.existsSync(opt.relay)) {
  console.error(`no toytactics-rooms at "${opt.relay}": give --relay=PATH`);
  process.exit(2);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (v) => (v.length ? [...v].sort((x, y) => x - y)[Math.floor(v.length / 2)] : 0);
const ticks = 100; // USER_HZ, as Linux reports /proc/<pid>/stat times

// User and system CPU seconds of a process so far.
function cpuSeconds(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(f[11]) + Number(f[12])) / ticks;
}

// Starts a server and waits for its "listening on 127.0.0.1:<port>".
function startServer(argv) {
  return new Promise((resolve, reject) => {
    const child = spawn(argv[0], argv.slice(1), { stdio: ['ignore', 'pipe', 'inherit'] });
    let seen = '';
    const timer = setTimeout(() => reject(new Error(`${argv[0]} did not start`)), 10000);
    child.on('error', reject);
    child.stdout.on('data', (d) => {
      if (seen === null) return; // started: the rest is drained and dropped
      seen += d;
      const m = /listening on [\d.]+:(\d+)/.exec(seen);
      if (m) {
        seen = null;
        clearTimeout(timer);
        resolve({ child, port: Number(m[1]) });
      }
    });
  });
}

function stop(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolve();
    const kill = setTimeout(() => child.kill('SIGKILL'), 3000);
    child.on('exit', () => {
      clearTimeout(kill);
      resolve();
    });
    child.kill('SIGTERM');
  });
}

// One message from a load process.
const next = (p) => new Promise((resolve) => p.once('message', resolve));

const folder = fs.mkdtempSync('/tmp/tt-relay-peer-');
const setups = [
  { key: 'relay', what: 'toytactics-rooms, default settings', kind: 'relay', argv: [] },
  { key: 'one', what: 'toytactics-rooms, one thread', kind: 'relay', argv: ['--threads', '1'] },
  { key: 'peer', what: 'Colyseus', kind: 'colyseus' },
];
for (const s of setups) {
  s.argv =
    s.kind === 'relay'
      ? [opt.relay, '--port', '0', '--rate', '0', '--cap', '0', '--folder', folder, ...s.argv]
      : [process.execPath, path.join(__dirname, 'colyseus_server.js'), '0'];
  s.rates = [];
  s.cpus = [];
}

// One setup for one round: a fresh server and load, warmed up, then `windows` windows of a second.
async function measure(s, round) {
  const { child, port } = await startServer(s.argv);
  const load = [];
  try {
    for (let p = 0; p < opt.procs; ++p) {
      const share = Math.floor(opt.rooms / opt.procs) + (p < opt.rooms % opt.procs ? 1 : 0);
      load.push(fork(path.join(__dirname, 'load.js'), [s.kind, port, share, `r${round}p${p}`]));
    }
    for (const p of load) {
      const m = await next(p);
      if (m !== 'ready') throw new Error(`${s.what}: a load process failed: ${JSON.stringify(m)}`);
    }
    const count = async () => {
      let n = 0;
      for (const p of load) {
        p.send('count');
        n += (await next(p)).delivered;
      }
      return n;
    };
    for (const p of load) p.send('go');
    await sleep(500); // warm up
    const rates = [];
    const loadCpu = () => load.reduce((t, p) => t + cpuSeconds(p.pid), 0);
    const cpu0 = cpuSeconds(child.pid), load0 = loadCpu(), since = process.hrtime.bigint();
    let all = 0;
    for (let w = 0; w < opt.windows; ++w) {
      const n0 = await count();
      const t0 = process.hrtime.bigint();
      await sleep(1000);
      const n = (await count()) - n0;
      rates.push(n / (Number(process.hrtime.bigint() - t0) / 1e9));
      all += n;
    }
    const rate = median(rates);
    const cpu = ((cpuSeconds(child.pid) - cpu0) * 1e6) / Math.max(1, all);
    // Cores the load processes kept busy: near one each, the client and not the server sets the rate.
    const loadCores = (loadCpu() - load0) / (Number(process.hrtime.bigint() - since) / 1e9);
    s.rates.push(rate);
    s.cpus.push(cpu);
    return { rate, cpu, loadCores };
  } finally {
    for (const p of load) if (p.connected) p.send('stop');
    await Promise.all(load.map((p) => new Promise((r) => (p.exitCode !== null ? r() : p.on('exit', r)))));
    await stop(child);
  }
}

async function main() {
  const load = fs.readFileSync('/proc/loadavg', 'utf8').split(' ')[0];
  console.log(`${opt.rooms} rooms, ${opt.procs} load processes, ${opt.rounds} rounds; load average ${load}`);
  const overPeer = [], overOne = [], cpuOverOne = [];
  for (let r = 0; r < opt.rounds; ++r) {
    const got = {};
    for (let i = 0; i < setups.length; ++i) {
      const s = setups[(r + i) % setups.length];
      got[s.key] = await measure(s, r);
      console.log(`  round ${r + 1}: ${s.what}: ${Math.round(got[s.key].rate)} deliveries/s, ` +
                  `${got[s.key].cpu.toFixed(2)} us server CPU per delivery, ` +
                  `load processes ${got[s.key].loadCores.toFixed(2)} cores`);
    }
    overPeer.push(got.relay.rate / got.peer.rate);
    overOne.push(got.relay.rate / got.one.rate);
    cpuOverOne.push(got.relay.cpu / got.one.cpu);
  }
  console.log('\nmedians of the rounds:');
  for (const s of setups)
    console.log(`  ${s.what.padEnd(40)} ${String(Math.round(median(s.rates))).padStart(8)} deliveries/s ` +
                `${median(s.cpus).toFixed(2).padStart(7)} us server CPU per delivery`);
  const line = (what, v, goal) => console.log(`  ${what.padEnd(64)} ${v.toFixed(2).padStart(7)}  (${goal})`);
  console.log('\nratios of this run (goal in brackets):');
  line('throughput, default settings / Colyseus', median(overPeer), '>= 4');
  line('throughput, one thread / Colyseus', median(setups[1].rates) / median(setups[2].rates), '-');
  line('throughput, default settings / one thread', median(overOne), '-');
  line('server CPU per delivery, default settings, us', median(setups[0].cpus), '<= 5');
  line('server CPU per delivery, default settings / one thread', median(cpuOverOne), '<= 1');
  line('server CPU per delivery, default settings / Colyseus', median(setups[0].cpus) / median(setups[2].cpus), '-');
}

main()
  .catch((e) => {
    console.error(String(e && e.stack ? e.stack : e));
    process.exitCode = 1;
  })
  .finally(() => fs.rmSync(folder, { recursive: true, force: true }));
