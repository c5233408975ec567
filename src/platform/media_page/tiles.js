// Camera pictures for the app's participant tiles. The page is never shown: each camera track
// plays into a detached video element that is drawn small a few times a second and handed to
// the app as a JPEG picture.
"use strict";

window.CallTiles = (function () {
  const maxWidth = 640;
  const maxHeight = 480;
  const intervalMs = 100;
  const quality = 0.75;

  let sink = null; // { frame(identity, picture), ended(identity) }
  let shown = true;
  const pumps = new Map(); // identity -> { track, video, timer }

  function start(identity, track) {
    const video = document.createElement("video");
    video.muted = true;
    video.autoplay = true;
    video.playsInline = true;
    video.srcObject = new MediaStream([track]);
    const canvas = document.createElement("canvas");
    const context = canvas.getContext("2d", { alpha: false });
    const pump = { track: track, video: video, timer: 0 };
    pump.timer = setInterval(() => {
      const w = video.videoWidth;
      const h = video.videoHeight;
      if (video.readyState < 2 || !w || !h || !sink) return;
      const scale = Math.min(1, maxWidth / w, maxHeight / h);
      const width = Math.max(1, Math.round(w * scale));
      const height = Math.max(1, Math.round(h * scale));
      if (canvas.width !== width) canvas.width = width;
      if (canvas.height !== height) canvas.height = height;
      context.drawImage(video, 0, 0, width, height);
      sink.frame(identity, canvas.toDataURL("image/jpeg", quality));
    }, intervalMs);
    video.play().catch(() => {});
    pumps.set(identity, pump);
  }

  function stop(identity) {
    const pump = pumps.get(identity);
    if (!pump) return;
    clearInterval(pump.timer);
    pump.video.pause();
    pump.video.srcObject = null;
    pumps.delete(identity);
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
    drawn: () => Array.from(pumps.keys()),
  };
})();
