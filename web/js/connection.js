import { paths, postJSON } from './protocol.js';

// How long a missing batch may keep later ones waiting before the page gives
// up on it and asks for a snapshot.
const GAP_WAIT_MS = 1000;
const RECONNECT_FIRST_MS = 1000;
const RECONNECT_MAX_MS = 15000;

// The page's line to its app instance: events go out one at a time, in
// order; batches come back in event answers and on the stream and are
// applied strictly in `v` order.
export class Connection {
  constructor({ instance, v, applyBatch, applySnapshot, unknownInstance }) {
    this.instance = instance;
    this.v = v;
    this.applyBatch = applyBatch;
    this.applySnapshot = applySnapshot;
    this.unknownInstance = unknownInstance;
    this.seq = 0;
    this.acked = 0;
    this.newest = v;
    this.queue = [];
    this.pumping = false;
    this.pending = new Map();
    this.waiters = [];
    this.gapTimer = null;
    this.resyncing = null;
    this.stream = null;
    this.reconnectDelay = RECONNECT_FIRST_MS;
    this.reconnectTimer = null;
    this.closed = false;
  }

  // ---- Events ----

  // `event` is an object, or a function that makes the object when its turn
  // comes (null: nothing to send any more). `hooks.sent(seq)` learns the
  // sequence number it went out with.
  send(event, hooks = {}) {
    if (this.closed) return;
    this.queue.push({ event, hooks });
    this.pump();
  }

  async pump() {
    if (this.pumping) return;
    this.pumping = true;
    try {
      while (this.queue.length && !this.closed) {
        const { event, hooks } = this.queue.shift();
        let made = event;
        if (typeof event === 'function') {
          try {
            made = event();
          } catch (error) {
            console.error('event not made', error);
            made = null;
          }
        }
        if (!made) continue;
        const seq = ++this.seq;
        const { id = '', ev, ...fields } = made;
        hooks.sent?.(seq);
        const answered = await this.post({ seq, v: this.v, id, ev, ...fields });
        // The next event is made against the state this one produced.
        if (answered !== null) await this.appliedUpTo(answered);
      }
    } finally {
      this.pumping = false;
    }
  }

  // Sends one event; answers the `v` its batch must reach, or null.
  async post(body) {
    let answer;
    try {
      answer = await postJSON(paths.events(this.instance), body);
    } catch (error) {
      if (error.unknownInstance) {
        this.close();
        this.unknownInstance();
      } else if (error.status === 404) {
        // The widget went away before the event arrived: nothing happened.
      } else {
        // The event may or may not have run; a snapshot settles it.
        console.warn('event failed', body.ev, error);
        this.resync();
      }
      return null;
    }
    if (!answer || typeof answer.v !== 'number') return null;
    const batch = { v: answer.v, ops: answer.ops ?? [], calls: answer.calls ?? [], ack: answer.ack };
    if (batch.ops.length || batch.calls.length) {
      this.receive(batch);
    } else {
      // An empty answer is no batch: it repeats the current `v`, which may
      // be ahead of what the stream has brought so far.
      this.acked = Math.max(this.acked, Number(answer.ack) || 0);
      this.noteNewest(answer.v);
    }
    return answer.v;
  }

  appliedUpTo(v) {
    if (this.v >= v || this.closed) return Promise.resolve();
    return new Promise((resolve) => this.waiters.push({ v, resolve }));
  }

  // ---- Batches ----

  receive(batch) {
    if (this.closed || typeof batch?.v !== 'number' || batch.v <= this.v) return;
    this.pending.set(batch.v, batch);
    this.noteNewest(batch.v);
    this.drain();
  }

  noteNewest(v) {
    this.newest = Math.max(this.newest, v);
    this.watchGap();
  }

  drain() {
    while (this.pending.has(this.v + 1)) {
      const batch = this.pending.get(this.v + 1);
      this.pending.delete(this.v + 1);
      this.v = batch.v;
      if (typeof batch.ack === 'number') this.acked = Math.max(this.acked, batch.ack);
      try {
        this.applyBatch(batch);
      } catch (error) {
        // A batch that cannot be applied leaves the page unlike the server.
        console.error('batch failed', error);
        this.resync();
      }
    }
    this.watchGap();
    this.wake();
  }

  wake() {
    const ready = this.waiters.filter((waiter) => waiter.v <= this.v || this.closed);
    this.waiters = this.waiters.filter((waiter) => !ready.includes(waiter));
    for (const waiter of ready) waiter.resolve();
  }

  watchGap() {
    const gap = this.pending.size > 0 || this.newest > this.v;
    if (!gap) {
      clearTimeout(this.gapTimer);
      this.gapTimer = null;
    } else if (!this.gapTimer) {
      this.gapTimer = setTimeout(() => {
        this.gapTimer = null;
        if (this.pending.size > 0 || this.newest > this.v) this.resync();
      }, GAP_WAIT_MS);
    }
  }

  // Replaces the page's tree with the server's and forgets every batch up to
  // the snapshot's `v`.
  resync() {
    if (this.resyncing || this.closed) return this.resyncing;
    this.resyncing = (async () => {
      try {
        const answer = await postJSON(paths.snapshot(this.instance), {});
        if (this.closed || typeof answer?.v !== 'number') return;
        if (answer.v >= this.v) {
          this.v = answer.v;
          this.newest = Math.max(this.newest, answer.v);
          for (const v of [...this.pending.keys()]) if (v <= answer.v) this.pending.delete(v);
          this.applySnapshot(answer.snapshot);
        }
        this.drain();
      } catch (error) {
        if (error.unknownInstance) {
          this.close();
          this.unknownInstance();
          return;
        }
        console.warn('snapshot failed', error);
        this.watchGap();
      } finally {
        this.resyncing = null;
      }
    })();
    return this.resyncing;
  }

  // ---- Stream ----

  openStream() {
    if (this.closed || typeof EventSource === 'undefined') return;
    clearTimeout(this.reconnectTimer);
    const source = new EventSource(paths.stream(this.instance, this.v));
    this.stream = source;
    let opened = false;
    source.addEventListener('open', () => {
      opened = true;
      this.reconnectDelay = RECONNECT_FIRST_MS;
    });
    source.addEventListener('batch', (message) => {
      let batch;
      try {
        batch = JSON.parse(message.data);
      } catch {
        return;
      }
      this.receive({ v: batch.v, ops: batch.ops ?? [], calls: batch.calls ?? [] });
    });
    // The server no longer has the batches the page missed: the page takes
    // a snapshot and listens again from the snapshot's v.
    source.addEventListener('resync', async () => {
      if (this.stream !== source) return;
      source.close();
      this.stream = null;
      await this.resync();
      if (!this.closed && !this.stream) this.openStream();
    });
    source.addEventListener('error', () => {
      if (this.stream !== source) return;
      // The browser would reconnect with the old `after`; reconnecting here
      // asks only for what is still missing.
      source.close();
      this.stream = null;
      if (this.closed) return;
      // A stream refused outright may mean the instance is gone: a snapshot
      // request tells, and brings back anything missed meanwhile.
      if (!opened) this.resync();
      this.reconnectTimer = setTimeout(() => this.openStream(), this.reconnectDelay);
      this.reconnectDelay = Math.min(this.reconnectDelay * 2, RECONNECT_MAX_MS);
    });
  }

  close() {
    this.closed = true;
    clearTimeout(this.gapTimer);
    clearTimeout(this.reconnectTimer);
    this.stream?.close();
    this.stream = null;
    this.queue = [];
    this.wake();
  }
}
