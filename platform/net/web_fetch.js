// The HTTP requests of the web build (platform/net/web_http_client.cpp): fetch with an
// AbortController and the body read as a stream. What a request brings is queued as events (its
// head, each part of its body, its end, or a failure) on the channel of the client that started
// it, and a byte is written into that channel's pipe, which the client's loop watches; the loop is
// woken (Module.respirelloWake) when it sleeps. The client takes the events in on its own turn
// (respirello_fetch_next); deadlines, the body's limit and the outcomes are all the client's.
//
// In a browser the fetches run on the page's thread, between the loop's turns. Under Node the
// scripted runs wait synchronously, so the fetches run in a worker thread with Node's own fetch:
// the worker posts each event to a port and bumps a shared counter, and the waiting thread
// (Module.respirelloFetchPump, called by the backend's wait) sleeps on that counter with
// Atomics.wait and takes the events from the port.
mergeInto(LibraryManager.library, {
  $RespirelloFetch__deps: ['$FS'],
  $RespirelloFetch: {
    next_key: 1,
    channels: {},  // pipe's write end -> queued events
    requests: {},  // key -> {channel, controller}
    node: null,    // under Node: {worker, port, signal, seen, receive}

    // Kinds of event, as web_http_client.cpp reads them.
    HEAD: 1, DATA: 2, END: 3, FAIL: 4,
    // Reasons of a failure.
    REFUSED: 1, HEAD_CUT: 2, BODY_CUT: 3, OTHER: 4, NO_HOST: 5,

    // One request, start to end; emit(event) is called for each event. Shared by the page and
    // the Node worker (which gets its source text).
    run: function(fetchFn, key, url, signal, emit) {
      var failure = function(e, stage) {
        var cause = e && e.cause;
        var code = (cause && cause.code) || (e && e.code) || '';
        if (code === 'ECONNREFUSED') return {key: key, kind: 4, a: 1, b: 0, text: ''};
        if (code === 'ENOTFOUND' || code === 'EAI_AGAIN') return {key: key, kind: 4, a: 5, b: 0, text: ''};
        if (stage === 'body') return {key: key, kind: 4, a: 3, b: 0, text: ''};
        if (code === 'UND_ERR_SOCKET' || code === 'ECONNRESET' || /^HPE_/.test(code))
          return {key: key, kind: 4, a: 2, b: 0, text: ''};
        return {key: key, kind: 4, a: 4, b: 0, text: code ? 'the request failed (' + code + ')' : 'the request failed'};
      };
      return (async function() {
        var res;
        try {
          res = await fetchFn(url, {signal: signal, redirect: 'manual', cache: 'no-store'});
        } catch (e) {
          if (!signal.aborted) emit(failure(e, 'head'));
          return;
        }
        if (res.type === 'opaqueredirect') {
          emit({key: key, kind: 4, a: 4, b: 0, text: 'a redirect, which the client does not follow'});
          return;
        }
        var declared = -1;
        var length = res.headers.get('content-length');
        if (length !== null && /^\s*\d+\s*$/.test(length)) declared = Math.min(Number(length), 2147483647);
        emit({key: key, kind: 1, a: res.status, b: declared});
        if (res.body) {
          var reader = res.body.getReader();
          try {
            for (;;) {
              var part = await reader.read();
              if (part.done) break;
              if (part.value && part.value.length) emit({key: key, kind: 2, bytes: part.value});
              if (signal.aborted) return;
            }
          } catch (e) {
            if (!signal.aborted) emit(failure(e, 'body'));
            return;
          }
        }
        if (!signal.aborted) emit({key: key, kind: 3});
      })();
    },

    deliver: function(event) {
      var request = RespirelloFetch.requests[event.key];
      if (!request) return;  // aborted meanwhile
      if (event.kind === 3 || event.kind === 4) delete RespirelloFetch.requests[event.key];
      var queue = RespirelloFetch.channels[request.channel];
      if (!queue) return;
      queue.push(event);
      try {
        FS.write(FS.getStream(request.channel), new Uint8Array([1]), 0, 1);
      } catch (e) {
        // The pipe is full of bytes not yet read: the client reads the queue whole anyway.
      }
      if (Module['respirelloWake']) Module['respirelloWake']();
    },

    // Under Node: the worker that runs the fetches, made at the first request.
    nodeWorker: function() {
      if (RespirelloFetch.node) return RespirelloFetch.node;
      var threads = require('worker_threads');
      var signal = new Int32Array(new SharedArrayBuffer(4));
      var channel = new threads.MessageChannel();
      var source =
        'var threads = require("worker_threads");\n' +
        'var signal = threads.workerData.signal, port = threads.workerData.port;\n' +
        'var run = ' + RespirelloFetch.run.toString() + ';\n' +
        'var controllers = {};\n' +
        'function emit(e) { if (e.kind === 3 || e.kind === 4) delete controllers[e.key];\n' +
        '  port.postMessage(e); Atomics.add(signal, 0, 1); Atomics.notify(signal, 0); }\n' +
        'threads.parentPort.on("message", function(m) {\n' +
        '  if (m.op === "start") { var c = new AbortController(); controllers[m.key] = c;\n' +
        '    run(fetch, m.key, m.url, c.signal, emit); }\n' +
        '  else if (m.op === "abort" && controllers[m.key]) { controllers[m.key].abort(); delete controllers[m.key]; }\n' +
        '});\n';
      var worker = new threads.Worker(source, {
        eval: true, workerData: {signal: signal, port: channel.port2}, transferList: [channel.port2]});
      worker.unref();  // the process ends when the app does, whatever is in flight
      channel.port1.unref();
      RespirelloFetch.node = {worker: worker, port: channel.port1, signal: signal,
                              receive: threads.receiveMessageOnPort};
      // The backend's wait: up to timeout_ms for an event, then every event there is; how many
      // were taken, or -1 (without waiting) when nothing is in flight.
      Module['respirelloFetchPump'] = function(timeout_ms) {
        var n = RespirelloFetch.node;
        var seen = Atomics.load(n.signal, 0);
        var took = RespirelloFetch.drain();
        var in_flight = Object.keys(RespirelloFetch.requests).length > 0;
        if (took === 0 && !in_flight) return -1;
        if (took === 0 && timeout_ms > 0) {
          Atomics.wait(n.signal, 0, seen, timeout_ms);
          took = RespirelloFetch.drain();
        }
        return took;
      };
      return RespirelloFetch.node;
    },

    drain: function() {
      var n = RespirelloFetch.node, took = 0, m;
      while ((m = n.receive(n.port))) {
        RespirelloFetch.deliver(m.message);
        ++took;
      }
      return took;
    },
  },

  respirello_fetch_open__deps: ['$RespirelloFetch'],
  respirello_fetch_open: function(channel) {
    RespirelloFetch.channels[channel] = [];
  },

  respirello_fetch_close__deps: ['$RespirelloFetch'],
  respirello_fetch_close: function(channel) {
    delete RespirelloFetch.channels[channel];
  },

  // Starts a GET; returns its key.
  respirello_fetch_start__deps: ['$RespirelloFetch'],
  respirello_fetch_start: function(channel, url_ptr) {
    var url = UTF8ToString(url_ptr);
    var key = RespirelloFetch.next_key++;
    if (typeof process === 'object' && typeof process.versions === 'object' && process.versions.node) {
      RespirelloFetch.requests[key] = {channel: channel, controller: null};
      RespirelloFetch.nodeWorker().worker.postMessage({op: 'start', key: key, url: url});
    } else {
      var controller = new AbortController();
      RespirelloFetch.requests[key] = {channel: channel, controller: controller};
      RespirelloFetch.run(fetch, key, url, controller.signal, RespirelloFetch.deliver);
    }
    return key;
  },

  // Aborts a request; nothing more of it is delivered.
  respirello_fetch_abort__deps: ['$RespirelloFetch'],
  respirello_fetch_abort: function(key) {
    var request = RespirelloFetch.requests[key];
    if (!request) return;
    delete RespirelloFetch.requests[key];
    var queue = RespirelloFetch.channels[request.channel];
    if (queue) RespirelloFetch.channels[request.channel] = queue.filter(function(e) { return e.key !== key; });
    if (request.controller) request.controller.abort();
    else if (RespirelloFetch.node) RespirelloFetch.node.worker.postMessage({op: 'abort', key: key});
  },

  // Takes the channel's next event: meta gets [key, kind, a, b] (a head: status, declared length
  // or -1; a part of the body: its bytes copied into buf, at most cap, the rest left queued; a
  // failure: its reason, and its text in buf). Returns 0 when there is none.
  respirello_fetch_next__deps: ['$RespirelloFetch'],
  respirello_fetch_next: function(channel, meta, buf, cap) {
    var queue = RespirelloFetch.channels[channel];
    if (!queue || queue.length === 0) return 0;
    var e = queue[0];
    var a = e.a || 0, b = e.b || 0;
    if (e.kind === 2) {
      var n = Math.min(cap, e.bytes.length);
      HEAPU8.set(e.bytes.subarray(0, n), buf);
      b = n;
      if (n < e.bytes.length) e.bytes = e.bytes.subarray(n);
      else queue.shift();
    } else {
      if (e.kind === 4) b = stringToUTF8(e.text || '', buf, cap);
      queue.shift();
    }
    HEAP32[(meta >> 2)] = e.key;
    HEAP32[(meta >> 2) + 1] = e.kind;
    HEAP32[(meta >> 2) + 2] = a;
    HEAP32[(meta >> 2) + 3] = b;
    return 1;
  },
});
