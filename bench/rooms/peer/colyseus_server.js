// The peer of the relay comparison: a Colyseus server whose rooms of two do what the relay does with
// a call to all, each message passed on to both players with the sender stamped. It prints
// "listening on 127.0.0.1:<port>" as toytactics-rooms does, so compare.js starts both the same way.
'use strict';
const { Server, Room } = require('@colyseus/core');
const { WebSocketTransport } = require('@colyseus/ws-transport');

class RelayRoom extends Room {
  onCreate() {
    this.maxClients = 2;
    this.autoDispose = true;
    this.onMessage('call', (client, m) => {
      m.s = client.sessionId;
      this.broadcast('call', m);
    });
  }
}

const port = Number(process.argv[2] || 0);
const transport = new WebSocketTransport({ perMessageDeflate: false });
const server = new Server({ transport, greet: false });
server.define('relay', RelayRoom);
server.listen(port, '127.0.0.1').then(() => {
  const addr = transport.server.address();
  console.log(`listening on 127.0.0.1:${addr.port}`);
});
process.on('SIGTERM', () => process.exit(0));
