// LZMA's decoder for the page's packed parts, compiled to a WebAssembly
// module of its own (a couple of kilobytes, carried in the page as it is):
// the page unpacks its scripts and its core with it before it can start,
// several times faster than a decoder in JavaScript that has only just been
// loaded. src/lzma.js calls it; it uses nothing of a C++ library.
#include <cstdint>

namespace {

// Where each kind of probability starts; the literals' come last, 0x300 <<
// (lc + lp) of them.
enum : std::uint32_t {
  IsMatch = 0,        // 12 states << 4 positions
  IsRep = 192,        // 12 each
  IsRepG0 = 204,
  IsRepG1 = 216,
  IsRepG2 = 228,
  IsRep0Long = 240,   // 12 << 4
  PosSlot = 432,      // 4 << 6
  PosSpecial = 688,   // 115
  Align = 803,        // 16
  Lengths = 819,      // a length coder: 2 choices, 16 * 8 low, 16 * 8 mid, 256 high
  RepLengths = 1333,
  Literals = 1847,
};

using Prob = std::uint16_t;

// The range decoder. Reading past the end marks the data damaged and goes
// on with zeros, so that decoding stays finite and its result is refused.
struct Coder {
  const std::uint8_t* in;
  const std::uint8_t* end;
  std::uint32_t range;
  std::uint32_t code;
  bool damaged;

  void normalize() {
    if (range >= (1u << 24)) return;
    range <<= 8;
    code <<= 8;
    if (in == end) damaged = true;
    else code |= *in++;
  }
  std::uint32_t bit(Prob& p) {
    const std::uint32_t bound = (range >> 11) * p;
    std::uint32_t b;
    if (code < bound) {
      range = bound;
      p = static_cast<Prob>(p + ((2048 - p) >> 5));
      b = 0;
    } else {
      range -= bound;
      code -= bound;
      p = static_cast<Prob>(p - (p >> 5));
      b = 1;
    }
    normalize();
    return b;
  }
  std::uint32_t direct(std::uint32_t count) {
    std::uint32_t result = 0;
    for (; count > 0; --count) {
      range >>= 1;
      const std::uint32_t b = code >= range;
      if (b) code -= range;
      result = (result << 1) | b;
      normalize();
    }
    return result;
  }
  // A bit tree, most significant bit first, and one least significant first.
  std::uint32_t tree(Prob* p, std::uint32_t bits) {
    std::uint32_t m = 1;
    for (std::uint32_t i = 0; i < bits; ++i) m = (m << 1) | bit(p[m]);
    return m - (1u << bits);
  }
  std::uint32_t reverseTree(Prob* p, std::uint32_t bits) {
    std::uint32_t m = 1, result = 0;
    for (std::uint32_t i = 0; i < bits; ++i) {
      const std::uint32_t b = bit(p[m]);
      m = (m << 1) | b;
      result |= b << i;
    }
    return result;
  }
  // A match's length less 2: choice bits, then 3, 3 or 8 bits.
  std::uint32_t length(Prob* p, std::uint32_t posState) {
    if (!bit(p[0])) return tree(p + 2 + posState * 8, 3);
    if (!bit(p[1])) return 8 + tree(p + 130 + posState * 8, 3);
    return 16 + tree(p + 258, 8);
  }
};

enum Outcome : int { GoOn = 0, EndMark = 1, Damaged = -1, NoRoom = -2 };

struct Decoder {
  Coder coder;
  Prob* probs;
  std::uint8_t* out;
  std::uint32_t outSize;
  std::uint32_t lc, lpMask, pbMask;
  std::uint32_t pos = 0;
  std::uint32_t state = 0;
  std::uint32_t rep0 = 0, rep1 = 0, rep2 = 0, rep3 = 0;
};

// One literal or one match. Never inlined: the browser runs a long call on
// in the code it began it with, a new call in its best, so the decoder is
// called once for each, not once for all.
[[gnu::noinline]] Outcome step(Decoder& d) {
  Coder c = d.coder;
  Prob* const probs = d.probs;
  std::uint8_t* const out = d.out;
  std::uint32_t pos = d.pos, state = d.state, rep0 = d.rep0;
  const std::uint32_t posState = pos & d.pbMask;
  Outcome outcome = GoOn;
  if (!c.bit(probs[IsMatch + (state << 4) + posState])) {
    // A literal, after a match decoded against the byte at rep0.
    const std::uint32_t previous = pos > 0 ? out[pos - 1] : 0;
    Prob* const p = probs + Literals + 0x300 * (((pos & d.lpMask) << d.lc) + (previous >> (8 - d.lc)));
    std::uint32_t symbol = 1;
    if (state >= 7) {
      std::uint32_t match = out[pos - rep0 - 1];
      while (symbol < 0x100) {
        const std::uint32_t matchBit = (match >> 7) & 1;
        match <<= 1;
        const std::uint32_t b = c.bit(p[((1 + matchBit) << 8) + symbol]);
        symbol = (symbol << 1) | b;
        if (matchBit != b) break;
      }
    }
    while (symbol < 0x100) symbol = (symbol << 1) | c.bit(p[symbol]);
    if (pos == d.outSize) return NoRoom;
    out[pos++] = static_cast<std::uint8_t>(symbol);
    state = state < 4 ? 0 : state < 10 ? state - 3 : state - 6;
  } else {
    std::uint32_t len = 0;
    bool copy = true;
    if (c.bit(probs[IsRep + state])) {
      if (pos == 0) return Damaged;
      if (!c.bit(probs[IsRepG0 + state])) {
        if (!c.bit(probs[IsRep0Long + (state << 4) + posState])) {
          // One byte from rep0.
          state = state < 7 ? 9 : 11;
          if (pos == d.outSize) return NoRoom;
          out[pos] = out[pos - rep0 - 1];
          ++pos;
          copy = false;
        }
      } else {
        std::uint32_t distance;
        if (!c.bit(probs[IsRepG1 + state])) {
          distance = d.rep1;
        } else {
          if (!c.bit(probs[IsRepG2 + state])) {
            distance = d.rep2;
          } else {
            distance = d.rep3;
            d.rep3 = d.rep2;
          }
          d.rep2 = d.rep1;
        }
        d.rep1 = rep0;
        rep0 = distance;
      }
      if (copy) {
        len = c.length(probs + RepLengths, posState);
        state = state < 7 ? 8 : 11;
      }
    } else {
      d.rep3 = d.rep2;
      d.rep2 = d.rep1;
      d.rep1 = rep0;
      len = c.length(probs + Lengths, posState);
      state = state < 7 ? 7 : 10;
      const std::uint32_t slot = c.tree(probs + PosSlot + ((len < 3 ? len : 3) << 6), 6);
      if (slot < 4) {
        rep0 = slot;
      } else {
        const std::uint32_t bits = (slot >> 1) - 1;
        rep0 = (2 | (slot & 1)) << bits;
        if (slot < 14) {
          rep0 += c.reverseTree(probs + PosSpecial + rep0 - slot, bits);
        } else {
          rep0 += c.direct(bits - 4) << 4;
          rep0 += c.reverseTree(probs + Align, 4);
        }
        if (rep0 == 0xffffffffu) {
          outcome = EndMark;
          copy = false;
        }
      }
    }
    if (copy) {
      len += 2;
      if (rep0 >= pos) return Damaged;
      if (len > d.outSize - pos) return NoRoom;
      for (std::uint8_t *to = out + pos, *from = to - rep0 - 1, *end = to + len; to < end;) *to++ = *from++;
      pos += len;
    }
  }
  d.coder = c;
  d.pos = pos;
  d.state = state;
  d.rep0 = rep0;
  return c.damaged ? Damaged : outcome;
}

}  // namespace

// Unpacks an .lzma stream's range-coded data, in[0, inLength) (what follows
// its 13 bytes of header), whose model's parameters are props, into out[0,
// outSize), with room for 1847 + (0x300 << (lc + lp)) probabilities at
// probs. Returns the unpacked length, or Damaged or NoRoom.
extern "C" int lzma_unpack(const std::uint8_t* in, std::uint32_t inLength, std::uint32_t props,
                           std::uint8_t* out, std::uint32_t outSize, Prob* probs) {
  if (inLength < 5 || props >= 9 * 5 * 5) return Damaged;
  const std::uint32_t lc = props % 9, lp = props / 9 % 5, pb = props / 45;
  for (std::uint32_t i = 0, count = Literals + (0x300u << (lc + lp)); i < count; ++i) probs[i] = 1024;
  const std::uint32_t code = (std::uint32_t{in[1]} << 24) | (std::uint32_t{in[2]} << 16) |
                             (std::uint32_t{in[3]} << 8) | in[4];
  Decoder d{{in + 5, in + inLength, 0xffffffffu, code, false}, probs, out, outSize,
            lc, (1u << lp) - 1, (1u << pb) - 1};
  for (;;) {
    const Outcome outcome = step(d);
    if (outcome == EndMark) return static_cast<int>(d.pos);
    if (outcome != GoOn) return outcome;
  }
}
