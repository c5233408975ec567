// The call page: joins one media room with what the app sends over the web channel and
// reports back who is there. Every value arrives as data from the bridge.
"use strict";

(function () {
  const LK = window.LivekitClient;
  const cameraCapture = {
    resolution: { width: 1280, height: 720, frameRate: 30 },
    facingMode: "user",
  };
  const cameraEncoding = { maxBitrate: 1700000, maxFramerate: 30 };
  const screenShareEncoding = { maxBitrate: 2500000, maxFramerate: 15 };
  const audioCapture = {
    echoCancellation: true,
    noiseSuppression: true,
    autoGainControl: true,
  };

  let bridge = null;
  let room = null;

  // The camera track the app can draw: a remote one once subscribed, the own one once
  // published; none while muted.
  function cameraOf(p) {
    const cam = p.getTrackPublication(LK.Track.Source.Camera);
    if (!cam || !cam.track || cam.isMuted) return null;
    return cam.track.mediaStreamTrack || null;
  }

  function info(p, local) {
    const mic = p.getTrackPublication(LK.Track.Source.Microphone);
    return {
      identity: p.identity || "",
      name: p.name || "",
      local: local,
      muted: !mic || mic.isMuted,
      hasVideo: !!cameraOf(p),
    };
  }

  function report() {
    if (!bridge) return;
    const list = [];
    const cameras = [];
    if (room) {
      const people = [room.localParticipant];
      room.remoteParticipants.forEach((p) => people.push(p));
      people.forEach((p, i) => {
        list.push(info(p, i === 0));
        cameras.push({ identity: p.identity || "", track: cameraOf(p) });
      });
    }
    bridge.participantsChanged(list);
    window.CallTiles.sync(cameras);
  }

  function describe(error) {
    if (error && error.message) return String(error.message);
    return String(error);
  }

  async function join(config) {
    if (!LK) {
      bridge.joined(false, "media client missing");
      return;
    }
    try {
      if (room) {
        await room.disconnect();
        room = null;
      }
      const keyProvider = new LK.ExternalE2EEKeyProvider();
      await keyProvider.setKey(config.key);
      const worker = new Worker("livekit-client.e2ee.worker.js");
      const joining = new LK.Room({
        // Off: it would pause the cameras of video elements it never sees on screen, and the
        // pictures are drawn by the app, not by this page.
        adaptiveStream: false,
        dynacast: true,
        videoCaptureDefaults: cameraCapture,
        audioCaptureDefaults: audioCapture,
        publishDefaults: {
          videoCodec: "vp8",
          videoEncoding: cameraEncoding,
          screenShareEncoding: screenShareEncoding,
        },
        e2ee: { keyProvider: keyProvider, worker: worker },
      });
      const E = LK.RoomEvent;
      joining
        .on(E.ParticipantConnected, (p) => {
          bridge.participantJoined(p.identity || "");
          report();
        })
        .on(E.ParticipantDisconnected, (p) => {
          bridge.participantLeft(p.identity || "");
          report();
        })
        .on(E.TrackPublished, report)
        .on(E.TrackUnpublished, report)
        .on(E.TrackSubscribed, report)
        .on(E.TrackUnsubscribed, report)
        .on(E.TrackMuted, report)
        .on(E.TrackUnmuted, report)
        .on(E.LocalTrackPublished, report)
        .on(E.LocalTrackUnpublished, report)
        .on(E.Disconnected, () => {
          if (room === joining) {
            room = null;
            report();
            bridge.roomEnded();
          }
        });
      room = joining;
      await joining.setE2EEEnabled(true);
      await joining.connect(config.url, config.token, {
        autoSubscribe: true,
        peerConnectionTimeout: 10000,
        websocketTimeout: 10000,
      });
      if (room !== joining) {
        bridge.joined(false, "left while joining");
        return;
      }
      // Those already in the room were there before any event could say so.
      joining.remoteParticipants.forEach((p) => bridge.participantJoined(p.identity || ""));
      report();
      bridge.joined(true, "");
    } catch (error) {
      const failed = room;
      room = null;
      if (failed) {
        try {
          await failed.disconnect();
        } catch (ignored) {}
      }
      bridge.joined(false, describe(error));
    }
  }

  async function leave() {
    const leaving = room;
    room = null;
    if (leaving) {
      try {
        await leaving.disconnect();
      } catch (ignored) {}
    }
    report();
  }

  async function switchTrack(id, camera, on) {
    try {
      if (!room) throw new Error("no room");
      const local = room.localParticipant;
      if (camera) await local.setCameraEnabled(on, cameraCapture, { videoEncoding: cameraEncoding });
      else await local.setMicrophoneEnabled(on, audioCapture);
      report();
      bridge.switchDone(id, true);
    } catch (error) {
      bridge.switchDone(id, false);
    }
  }

  new QWebChannel(qt.webChannelTransport, (channel) => {
    bridge = channel.objects.bridge;
    window.CallTiles.setSink({
      frame: (identity, picture) => bridge.videoFrame(identity, picture),
      ended: (identity) => bridge.videoEnded(identity),
    });
    bridge.joinRequested.connect(join);
    bridge.leaveRequested.connect(leave);
    bridge.microphoneRequested.connect((id, on) => switchTrack(id, false, on));
    bridge.cameraRequested.connect((id, on) => switchTrack(id, true, on));
    bridge.videoShownRequested.connect((shown) => {
      window.CallTiles.setShown(shown);
      report();
    });
    bridge.pageReady();
  });
})();
