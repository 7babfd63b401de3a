// A bounded load run against `acmethod serve` on loopback: simulated
// devices launch an app each and then send keypad taps as fast as their
// answers come back, for a fixed time. Prints the event round trip (median,
// 95th and 99th percentile), the round trip of a static asset measured in
// the same run, errors, and the server's memory per live instance.
//
// A device waits --pause milliseconds after each answer, as a person does
// between taps (0: as fast as the server answers, which measures
// throughput rather than latency).
//
//   node bench/load.mjs [--devices 200] [--seconds 60] [--pause 200] [--binary build/release/acmethod]
import { spawn } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import http from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const args = Object.fromEntries(process.argv.slice(2).reduce((pairs, word, i, all) => {
  if (word.startsWith('--')) pairs.push([word.slice(2), all[i + 1]]);
  return pairs;
}, []));
const devices = Number(args.devices ?? 200);
const seconds = Number(args.seconds ?? 60);
const binary = args.binary ?? 'build/release/acmethod';
const pause = Number(args.pause ?? 200);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const agent = new http.Agent({ keepAlive: true, maxSockets: devices + 8 });

function request(port, method, path, { body, cookie } = {}) {
  return new Promise((resolve, reject) => {
    const started = process.hrtime.bigint();
    const payload = body ? JSON.stringify(body) : null;
    const req = http.request({ host: '127.0.0.1', port, method, path, agent, headers: {
      ...(payload ? { 'content-type': 'application/json', 'content-length': Buffer.byteLength(payload) } : {}),
      ...(cookie ? { cookie } : {}),
    } }, (res) => {
      const chunks = [];
      res.on('data', (chunk) => chunks.push(chunk));
      res.on('end', () => resolve({
        status: res.statusCode,
        headers: res.headers,
        text: Buffer.concat(chunks).toString(),
        ms: Number(process.hrtime.bigint() - started) / 1e6,
      }));
    });
    req.on('error', reject);
    if (payload) req.write(payload);
    req.end();
  });
}

function percentile(sorted, p) {
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))] : NaN;
}

function findId(node, a11y) {
  if (node.p?.a11y === a11y) return node.id;
  for (const child of node.c ?? []) {
    const found = findId(child, a11y);
    if (found) return found;
  }
  return null;
}

async function residentKilobytes(pid) {
  const status = await readFile(`/proc/${pid}/status`, 'utf8');
  return Number(status.match(/VmRSS:\s+(\d+)/)[1]);
}

const dataDirectory = await mkdtemp(join(tmpdir(), 'acmethod-load-'));
const server = spawn(binary, ['serve', '--port', '0', '--data-dir', dataDirectory, '--max-instances', String(devices + 50)],
  { stdio: ['ignore', 'pipe', 'inherit'] });
const port = await new Promise((resolve) => {
  let output = '';
  server.stdout.on('data', (chunk) => {
    output += chunk;
    const found = output.match(/127\.0\.0\.1:(\d+)/);
    if (found) resolve(Number(found[1]));
  });
});

const page = await request(port, 'GET', '/');
const asset = page.text.match(/\/assets\/app\.[0-9a-f]+\.css/)[0];
const memoryBefore = await residentKilobytes(server.pid);

const eventTimes = [];
const assetTimes = [];
let errors = 0;

async function device() {
  const launched = await request(port, 'POST', '/api/launch', {
    body: { language: 'en', appearance: 'light', idiom: 'phone', viewport: { w: 390, h: 844 } },
  });
  if (launched.status !== 200) {
    if (!errors) console.error('launch refused:', launched.status, launched.text.slice(0, 200));
    errors += 1;
    return null;
  }
  const cookie = launched.headers['set-cookie'][0].split(';')[0];
  const { instance, snapshot } = JSON.parse(launched.text);
  return { cookie, instance, field: findId(snapshot, 'aTextField'), key: findId(snapshot, 'key7'), del: findId(snapshot, 'keyDelete'), seq: 0 };
}

const sessions = [];
for (let i = 0; i < devices; i += 20) {
  sessions.push(...await Promise.all(Array.from({ length: Math.min(20, devices - i) }, device)));
}
const live = sessions.filter(Boolean);
const memoryAfter = await residentKilobytes(server.pid);

const deadline = Date.now() + seconds * 1000;
async function drive(session) {
  const send = async (id, ev, extra = {}) => {
    const answer = await request(port, 'POST', `/api/i/${session.instance}/events`,
      { cookie: session.cookie, body: { seq: ++session.seq, v: 0, id, ev, ...extra } });
    if (answer.status !== 200) errors += 1;
    return answer;
  };
  await send(session.field, 'focus');
  await send(session.field, 'select', { sel: [0, 0] });
  // Devices start spread over one pause, as people do not tap in step.
  await sleep(Math.random() * pause);
  while (Date.now() < deadline) {
    eventTimes.push((await send(session.key, 'tap')).ms);
    if (pause) await sleep(pause);
    eventTimes.push((await send(session.del, 'tap')).ms);
    if (pause) await sleep(pause);
  }
}
async function probeAssets() {
  while (Date.now() < deadline) {
    assetTimes.push((await request(port, 'GET', asset)).ms);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}
await Promise.all([...live.map(drive), probeAssets()]);

eventTimes.sort((a, b) => a - b);
assetTimes.sort((a, b) => a - b);
const eventMedian = percentile(eventTimes, 0.5);
const assetMedian = percentile(assetTimes, 0.5);
console.log(JSON.stringify({
  devices: live.length,
  seconds,
  pauseMs: pause,
  events: eventTimes.length,
  errors,
  eventMs: { median: eventMedian, p95: percentile(eventTimes, 0.95), p99: percentile(eventTimes, 0.99) },
  assetMs: { median: assetMedian },
  eventToAssetRatio: eventMedian / assetMedian,
  memoryPerInstanceKB: (memoryAfter - memoryBefore) / live.length,
}, null, 2));

server.kill('SIGTERM');
await new Promise((resolve) => server.once('exit', resolve));
await rm(dataDirectory, { recursive: true, force: true });
agent.destroy();
