// One load process of the relay comparison, the same client for toytactics-rooms and for the Colyseus
// peer: rooms of two, each player sending its next "MovingToy" call to all as soon as its own copy came
// back, so both servers carry the same messages under the same rule. Started by compare.js with
//   node load.js <relay|colyseus> <port> <rooms> <name>
// It tells its parent "ready" once its rooms are full, starts on "go", answers "count" with the
// deliveries (messages received by its clients) so far, and leaves on "stop".
'use strict';
const WebSocket = require('ws');

const [kind, port, rooms, name] = [process.argv[2], Number(process.argv[3]), Number(process.argv[4]), process.argv[5]];
const call = { e: 'BattleHub', n: 'MovingToy', t: 'all', a: ['07', 'Adam', 3] };
const callText = JSON.stringify({ k: 'call', ...call });
let delivered = 0;
let running = false;
const players = []; // { send(), close() }

// A player of toytactics-rooms: plain WebSocket, the relay's JSON messages.
function relayPlayer(request) {
  return new Promise((resolve, reject) => {
    const ws = new WebSocket(`ws://127.0.0.1:${port}/`, { perMessageDeflate: false });
    const p = { me: undefined, entered: false, send: () => ws.send(callText), close: () => ws.terminate() };
    let waiting = null; // resolves once the room is full
    p.full = new Promise((r) => (waiting = r));
    ws.on('error', reject);
    ws.on('open', () => ws.send(JSON.stringify({ k: 'hello', v: 'bench' })));
    ws.on('message', (data) => {
      const m = JSON.parse(data);
      if (m.k === 'call') {
        ++delivered;
        if (m.s === p.me && running) p.send();
      } else if (m.k === 'joined') {
        p.me = m.s;
        resolve(p);
      } else if (m.k === 'entered') {
        waiting();
      } else if (p.me === undefined && !p.asked) {
        p.asked = true; // the hello's answer: now ask for the room
        ws.send(JSON.stringify(request));
      }
    });
  });
}

async function relayRoom(i) {
  const room = `${name}-${i}`;
  const a = await relayPlayer({ k: 'create', r: room });
  const b = await relayPlayer({ k: 'join', r: room });
  await a.full;
  players.push(a, b);
}

// A player of the Colyseus peer, through its own client library.
let colyseus = null;
function colyseusPlayer(room) {
  const p = { send: () => room.send('call', call), close: () => room.leave(true) };
  room.onMessage('call', (m) => {
    ++delivered;
    if (m.s === room.sessionId && running) p.send();
  });
  return p;
}

async function colyseusRoom() {
  colyseus = colyseus || new (require('colyseus.js').Client)(`ws://127.0.0.1:${port}`);
  const a = await colyseus.create('relay');
  const b = await colyseus.joinById(a.roomId);
  players.push(colyseusPlayer(a), colyseusPlayer(b));
}

async function main() {
  for (let i = 0; i < rooms; ++i) await (kind === 'relay' ? relayRoom(i) : colyseusRoom());
  process.send('ready');
}

process.on('message', (m) => {
  if (m === 'go') {
    running = true;
    for (const p of players) p.send();
  } else if (m === 'count') {
    process.send({ delivered });
  } else if (m === 'stop') {
    running = false;
    for (const p of players) p.close();
    setTimeout(() => process.exit(0), 100);
  }
});
process.on('disconnect', () => process.exit(0));
main().catch((e) => {
  process.send({ error: String(e && e.message ? e.message : e) });
  process.exit(1);
});
