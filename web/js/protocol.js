// JSON over HTTP with the server. Every mutating request carries a JSON
// body; the server refuses anything else.

export class RequestError extends Error {
  constructor(status, body) {
    super(`HTTP ${status}${body?.error ? ` ${body.error}` : ''}`);
    this.status = status;
    this.body = body;
  }

  get unknownInstance() {
    return this.status === 404 && this.body?.error === 'unknownInstance';
  }
}

export async function postJSON(url, body) {
  const response = await fetch(url, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
    credentials: 'same-origin',
    cache: 'no-store',
  });
  let answer = null;
  try {
    answer = await response.json();
  } catch {
    answer = null;
  }
  if (!response.ok) throw new RequestError(response.status, answer);
  return answer;
}

export const paths = {
  launch: '/api/launch',
  events: (instance) => `/api/i/${encodeURIComponent(instance)}/events`,
  snapshot: (instance) => `/api/i/${encodeURIComponent(instance)}/snapshot`,
  stream: (instance, after) => `/api/i/${encodeURIComponent(instance)}/stream?after=${after}`,
};
