// sound-worklet.js -- plays the game's own mix: blocks of 44100 Hz stereo
// samples posted by the page, one game frame (735 sample frames) each.
class VelmoraSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];
    this.at = 0;
    this.port.onmessage = (e) => {
      // More than a few frames queued means the game ran ahead (a tab that
      // was hidden): the oldest go, so the sound stays with the picture.
      this.blocks.push(e.data);
      while (this.blocks.length > 6) this.blocks.shift(), (this.at = 0);
    };
  }
  process(inputs, outputs) {
    const out = outputs[0];
    const left = out[0], right = out[1] || out[0];
    for (let i = 0; i < left.length; i++) {
      const b = this.blocks[0];
      if (!b) {
        left[i] = right[i] = 0;
        continue;
      }
      left[i] = b[this.at * 2];
      right[i] = b[this.at * 2 + 1];
      if (++this.at * 2 >= b.length) this.blocks.shift(), (this.at = 0);
    }
    return true;
  }
}
registerProcessor('velmora-sound', VelmoraSound);
