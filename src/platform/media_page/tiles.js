// Camera pictures for the app's participant tiles. The page is never shown: each camera track
// plays into a detached video element that is drawn small and handed to the app as a JPEG
// picture. One timer takes the cameras in turn, so that the app decodes at most about 30
// pictures a second however many cameras there are; each camera gets at most 10.
"use strict";

window.CallTiles = (function () {
  const tickMs = 33;
  const minGapMs = 100;
  const quality = 0.75;

  let sink = null; // { frame(identity, picture), ended(identity) }
  let shown = true;
  let timer = 0;
  let turn = 0;
  const pumps = new Map(); // identity -> { track, video, last }
  const canvas = document.createElement("canvas");
  const context = canvas.getContext("2d", { alpha: false });

  // Smaller pictures when many cameras share the tiles.
  function limits() {
    return pumps.size > 4 ? [320, 240] : [640, 480];
  }

  function draw(identity, pump) {
    const video = pump.video;
    const w = video.videoWidth;
    const h = video.videoHeight;
    if (video.readyState < 2 || !w || !h || !sink) return false;
    const [maxWidth, maxHeight] = limits();
    const scale = Math.min(1, maxWidth / w, maxHeight / h);
    const width = Math.max(1, Math.round(w * scale));
    const height = Math.max(1, Math.round(h * scale));
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    context.drawImage(video, 0, 0, width, height);
    sink.frame(identity, canvas.toDataURL("image/jpeg", quality));
    return true;
  }

  function tick() {
    const list = Array.from(pumps);
    const now = performance.now();
    for (let i = 0; i < list.length; ++i) {
      const index = (turn + i) % list.length;
      const [identity, pump] = list[index];
      if (now - pump.last < minGapMs) continue;
      if (draw(identity, pump)) {
        pump.last = now;
        turn = index + 1;
        return;
      }
    }
  }

  function start(identity, track) {
    const video = document.createElement("video");
    video.muted = true;
    video.autoplay = true;
    video.playsInline = true;
    video.srcObject = new MediaStream([track]);
    video.play().catch(() => {});
    pumps.set(identity, { track: track, video: video, last: -Infinity });
    if (!timer) timer = setInterval(tick, tickMs);
  }

  function stop(identity) {
    const pump = pumps.get(identity);
    if (!pump) return;
    pump.video.pause();
    pump.video.srcObject = null;
    pumps.delete(identity);
    if (!pumps.size && timer) {
      clearInterval(timer);
      timer = 0;
    }
    if (sink) sink.ended(identity);
  }

  // Draws exactly these cameras from now on: [{ identity, track }], track a MediaStreamTrack.
  function sync(wanted) {
    const keep = new Map();
    for (const entry of shown ? wanted : []) {
      if (entry && entry.identity && entry.track && entry.track.readyState !== "ended")
        keep.set(entry.identity, entry.track);
    }
    for (const [identity, pump] of Array.from(pumps)) {
      if (keep.get(identity) !== pump.track) stop(identity);
    }
    for (const [identity, track] of keep) {
      if (!pumps.has(identity)) start(identity, track);
    }
  }

  return {
    setSink: (s) => {
      sink = s;
    },
    sync: sync,
    // Off: no camera is drawn until it is turned on and synced again.
    setShown: (on) => {
      shown = !!on;
      if (!shown) sync([]);
    },
  };
})();
