// LZMA's decoder, for the page's packed parts (unpack.js) and for
// build_page.cjs, which unpacks all it packs before the page is written.

// The bytes of an .lzma stream as xz writes it: 13 bytes of header (the
// model's parameters, the dictionary's size, and an unpacked size that xz
// leaves unknown), then the range-coded data up to its end mark. Damaged
// data throws.
function lzmaUnpack(input) {
  const damaged = () => new Error('the packed data is damaged');
  const props = input[0];
  const lc = props % 9;
  const lp = Math.floor(props / 9) % 5;
  const pb = Math.floor(props / 45);
  if (input.length < 18 || props >= 9 * 5 * 5 || input.subarray(5, 13).some((b) => b !== 0xff)) throw damaged();
  let out = new Uint8Array(input.length * 4);
  let outPos = 0;

  // The range decoder.
  let inPos = 18;
  let range = 0xffffffff;
  let code = ((input[14] << 24) | (input[15] << 16) | (input[16] << 8) | input[17]) >>> 0;
  const normalize = () => {
    if (range < 0x1000000) {
      if (inPos === input.length) throw damaged();
      range = (range << 8) >>> 0;
      code = ((code << 8) | input[inPos++]) >>> 0;
    }
  };
  const bit = (probs, i) => {
    const bound = (range >>> 11) * probs[i];
    let b;
    if (code < bound) {
      range = bound;
      probs[i] += (2048 - probs[i]) >> 5;
      b = 0;
    } else {
      range -= bound;
      code -= bound;
      probs[i] -= probs[i] >> 5;
      b = 1;
    }
    normalize();
    return b;
  };
  const direct = (count) => {
    let result = 0;
    for (; count > 0; count--) {
      range >>>= 1;
      const b = code >= range ? 1 : 0;
      if (b) code -= range;
      result = ((result << 1) | b) >>> 0;
      normalize();
    }
    return result;
  };
  const probs = (n) => new Uint16Array(n).fill(1024);
  const tree = (p, base, bits) => {
    let m = 1;
    for (let i = 0; i < bits; i++) m = (m << 1) | bit(p, base + m);
    return m - (1 << bits);
  };
  const reverseTree = (p, base, bits) => {
    let m = 1;
    let result = 0;
    for (let i = 0; i < bits; i++) {
      const b = bit(p, base + m);
      m = (m << 1) | b;
      result |= b << i;
    }
    return result;
  };
  // A length decoder: choice bits, then 3, 3 or 8 bits.
  const lengthCoder = () => ({ choice: probs(2), low: probs(16 * 8), mid: probs(16 * 8), high: probs(256) });
  const length = (c, posState) => {
    if (!bit(c.choice, 0)) return tree(c.low, posState * 8, 3);
    if (!bit(c.choice, 1)) return 8 + tree(c.mid, posState * 8, 3);
    return 16 + tree(c.high, 0, 8);
  };

  const literals = probs(0x300 << (lc + lp));
  const isMatch = probs(12 << 4);
  const isRep = probs(12);
  const isRepG0 = probs(12);
  const isRepG1 = probs(12);
  const isRepG2 = probs(12);
  const isRep0Long = probs(12 << 4);
  const posSlot = probs(4 << 6);
  const posSpecial = probs(115);
  const align = probs(16);
  const lengths = lengthCoder();
  const repLengths = lengthCoder();

  const put = (b) => {
    if (outPos === out.length) {
      const larger = new Uint8Array(out.length * 2);
      larger.set(out);
      out = larger;
    }
    out[outPos++] = b;
  };
  let state = 0;
  let rep0 = 0, rep1 = 0, rep2 = 0, rep3 = 0;
  const pbMask = (1 << pb) - 1;
  const lpMask = (1 << lp) - 1;
  for (;;) {
    const posState = outPos & pbMask;
    if (!bit(isMatch, (state << 4) + posState)) {
      const previous = outPos > 0 ? out[outPos - 1] : 0;
      const base = 0x300 * (((outPos & lpMask) << lc) + (previous >> (8 - lc)));
      let symbol = 1;
      if (state >= 7) {
        let match = out[outPos - rep0 - 1];
        while (symbol < 0x100) {
          const matchBit = (match >> 7) & 1;
          match <<= 1;
          const b = bit(literals, base + ((1 + matchBit) << 8) + symbol);
          symbol = (symbol << 1) | b;
          if (matchBit !== b) break;
        }
      }
      while (symbol < 0x100) symbol = (symbol << 1) | bit(literals, base + symbol);
      put(symbol & 0xff);
      state = state < 4 ? 0 : state < 10 ? state - 3 : state - 6;
      continue;
    }
    let len;
    if (bit(isRep, state)) {
      if (outPos === 0) throw damaged();
      if (!bit(isRepG0, state)) {
        if (!bit(isRep0Long, (state << 4) + posState)) {
          state = state < 7 ? 9 : 11;
          put(out[outPos - rep0 - 1]);
          continue;
        }
      } else {
        let dist;
        if (!bit(isRepG1, state)) {
          dist = rep1;
        } else {
          if (!bit(isRepG2, state)) {
            dist = rep2;
          } else {
            dist = rep3;
            rep3 = rep2;
          }
          rep2 = rep1;
        }
        rep1 = rep0;
        rep0 = dist;
      }
      len = length(repLengths, posState);
      state = state < 7 ? 8 : 11;
    } else {
      rep3 = rep2;
      rep2 = rep1;
      rep1 = rep0;
      len = length(lengths, posState);
      state = state < 7 ? 7 : 10;
      const slot = tree(posSlot, Math.min(len, 3) << 6, 6);
      if (slot < 4) {
        rep0 = slot;
      } else {
        const bits = (slot >> 1) - 1;
        rep0 = ((2 | (slot & 1)) << bits) >>> 0;
        if (slot < 14) {
          rep0 += reverseTree(posSpecial, rep0 - slot, bits);
        } else {
          rep0 = (rep0 + direct(bits - 4) * 16 + reverseTree(align, 0, 4)) >>> 0;
        }
        if (rep0 === 0xffffffff) break;  // the end mark
      }
    }
    len += 2;
    if (rep0 >= outPos) throw damaged();
    for (; len > 0; len--) put(out[outPos - rep0 - 1]);
  }
  return out.subarray(0, outPos);
}
