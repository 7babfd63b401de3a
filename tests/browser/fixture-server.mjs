// A stand-in for the app server: serves the page and its assets as the real
// server does (placeholders replaced, KaTeX under katex/, the same security
// headers) and fakes the protocol with answers each test scripts. It records
// every request the page makes, so tests can assert on what the renderer
// sent.
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(fileURLToPath(new URL('../..', import.meta.url)));
const webRoot = join(root, 'web');
const katexRoot = join(root, 'node_modules', 'katex', 'dist');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
  '.ttf': 'font/ttf',
};

const CONTENT_SECURITY_POLICY = [
  "default-src 'self'",
  "script-src 'self'",
  "style-src 'self'",
  "style-src-attr 'unsafe-inline'",
  "img-src 'self'",
  "font-src 'self'",
  "connect-src 'self'",
  "object-src 'none'",
  "base-uri 'none'",
  "frame-ancestors 'none'",
].join('; ');

function headers(type) {
  return {
    'Content-Type': type,
    'Content-Security-Policy': CONTENT_SECURITY_POLICY,
    'X-Content-Type-Options': 'nosniff',
    'Referrer-Policy': 'no-referrer',
    'Cache-Control': 'no-store',
  };
}

function inside(base, path) {
  const full = normalize(join(base, path));
  return full.startsWith(base + sep) ? full : null;
}

export async function startFixture() {
  const fixture = new Fixture();
  await fixture.listen();
  return fixture;
}

class Fixture {
  constructor() {
    this.server = createServer((request, response) => {
      this.handle(request, response).catch((error) => {
        console.error('fixture', error);
        if (!response.headersSent) response.writeHead(500);
        response.end();
      });
    });
    this.reset();
  }

  // Forgets everything a previous test scripted or recorded.
  reset() {
    for (const stream of this.streams ?? []) stream.response.end();
    this.instanceCount = 0;
    this.instance = null;
    this.v = 1;
    this.launches = [];
    this.events = [];
    this.snapshotRequests = 0;
    this.streamRequests = [];
    this.streams = [];
    this.backlog = [];
    this.onLaunch = () => ({ v: 1, snapshot: { id: 'window', k: 'window', p: {} } });
    this.onEvent = () => ({ v: this.v, ops: [], calls: [] });
    this.onSnapshot = () => this.onLaunch(this.launches.at(-1));
  }

  listen() {
    return new Promise((done) => {
      this.server.listen(0, '127.0.0.1', () => {
        this.url = `http://127.0.0.1:${this.server.address().port}`;
        done();
      });
    });
  }

  async close() {
    for (const stream of this.streams) stream.response.end();
    this.server.closeAllConnections?.();
    await new Promise((done) => this.server.close(done));
  }

  // A batch with the next version, for tests that do not care which.
  batch(ops = [], calls = []) {
    this.v += 1;
    return { v: this.v, ops, calls };
  }

  // Sends a batch on the stream (and keeps it for streams that connect
  // later, as the server's ring does).
  push(batch) {
    this.v = Math.max(this.v, batch.v);
    this.backlog.push(batch);
    for (const stream of this.streams) {
      if (batch.v > stream.after) stream.response.write(`event: batch\ndata: ${JSON.stringify(batch)}\n\n`);
    }
  }

  // Ends every open stream, as a restarting proxy or a lost network would.
  dropStreams() {
    for (const stream of this.streams) stream.response.destroy();
    this.streams = [];
  }

  pushRaw(name, data = {}) {
    for (const stream of this.streams) stream.response.write(`event: ${name}\ndata: ${JSON.stringify(data)}\n\n`);
  }

  // Polls until `check` answers (or resolves to) something truthy; fails
  // after `timeout`.
  async waitFor(check, { timeout = 10000, what = 'condition' } = {}) {
    const end = Date.now() + timeout;
    for (;;) {
      const value = await check();
      if (value) return value;
      if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
      await new Promise((done) => setTimeout(done, 20));
    }
  }

  eventsOf(ev) {
    return this.events.filter((event) => event.ev === ev);
  }

  async handle(request, response) {
    const url = new URL(request.url, 'http://fixture');
    const path = url.pathname;
    if (request.method === 'GET' && path === '/') return this.page(response);
    if (request.method === 'GET' && path.startsWith('/assets/')) return this.asset(path.slice('/assets/'.length), response);
    if (request.method === 'POST' && path === '/api/launch') return this.launch(request, response);
    const match = path.match(/^\/api\/i\/([^/]+)\/(events|snapshot|stream)$/);
    if (!match) return this.json(response, 404, { error: 'notFound' });
    const [, instance, what] = match;
    if (instance !== this.instance) return this.json(response, 404, { error: 'unknownInstance' });
    if (what === 'stream' && request.method === 'GET') return this.stream(url, response);
    if (request.method !== 'POST') return this.json(response, 405, { error: 'method' });
    const body = await readJson(request);
    if (what === 'snapshot') {
      this.snapshotRequests += 1;
      return this.json(response, 200, await this.onSnapshot());
    }
    this.events.push(body);
    const answer = await this.onEvent(body);
    if (answer?.status) return this.json(response, answer.status, answer.body ?? {});
    return this.json(response, 200, { v: answer.v, ack: body.seq, ops: answer.ops ?? [], calls: answer.calls ?? [] });
  }

  async page(response) {
    const template = await readFile(join(webRoot, 'index.html'), 'utf8');
    response.writeHead(200, headers(TYPES['.html']));
    response.end(template.replace(/\{\{asset:([^}]+)\}\}/g, (_, name) => `/assets/${name}`));
  }

  async asset(name, response) {
    const file = name.startsWith('katex/') ? inside(katexRoot, name.slice('katex/'.length)) : inside(webRoot, name);
    let data;
    try {
      data = file && (await readFile(file));
    } catch {
      data = null;
    }
    if (!data) {
      response.writeHead(404, headers('text/plain'));
      return response.end('not found');
    }
    response.writeHead(200, headers(TYPES[extname(file)] ?? 'application/octet-stream'));
    response.end(data);
  }

  async launch(request, response) {
    const body = await readJson(request);
    this.launches.push(body);
    this.instance = `instance-${++this.instanceCount}`;
    this.backlog = [];
    const answer = await this.onLaunch(body);
    this.v = answer.v;
    return this.json(response, 200, { instance: this.instance, ...answer });
  }

  stream(url, response) {
    const after = Number(url.searchParams.get('after'));
    this.streamRequests.push(after);
    response.writeHead(200, { ...headers('text/event-stream'), Connection: 'keep-alive' });
    response.write(': open\n\n');
    const stream = { response, after };
    this.streams.push(stream);
    for (const batch of this.backlog) {
      if (batch.v > after) response.write(`event: batch\ndata: ${JSON.stringify(batch)}\n\n`);
    }
    response.on('close', () => {
      this.streams = this.streams.filter((other) => other !== stream);
    });
  }

  json(response, status, body) {
    response.writeHead(status, headers('application/json'));
    response.end(JSON.stringify(body));
  }
}

async function readJson(request) {
  let text = '';
  for await (const chunk of request) text += chunk;
  return text ? JSON.parse(text) : {};
}
