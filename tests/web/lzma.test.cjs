// The page's LZMA decoder (web/lzma.cpp, called by web/src/lzma.js) against
// xz, which packs the page's parts: what xz packs comes back byte for byte,
// with its unpacked size in the header or without, and damaged, cut or
// wrongly sized data is refused instead of unpacked into something else or
// looping.
'use strict';
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { execFileSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const decoder = vm.runInThisContext(`(() => {
${fs.readFileSync(path.join(__dirname, '../../web/src/lzma.js'), 'utf8')}
return lzmaDecoder;
})()`)(fs.readFileSync(process.env.KESTRIN_LZMA));
const unpack = (bytes) => Buffer.from(decoder(new Uint8Array(bytes)));
// The unpacked size put in the header, as the page's build does.
const sized = (packed, size) => {
  const copy = Buffer.from(packed);
  copy.writeBigUInt64LE(BigInt(size), 5);
  return copy;
};
const xz = (bytes, ...options) =>
  execFileSync('xz', ['--format=lzma', ...options, '-c'], { input: bytes, maxBuffer: 1 << 26 });

// Literals, long and short matches, repeated distances, far distances and
// bytes that do not compress, under the page's settings and others.
const random = crypto.randomBytes(70000);
const inputs = {
  empty: Buffer.alloc(0),
  'one byte': Buffer.from('a'),
  repeats: Buffer.from('abcabcabd'.repeat(3000)),
  random,
  mixed: Buffer.concat([random.subarray(0, 30000), Buffer.from('IAS '.repeat(500)), random.subarray(0, 30000),
    Buffer.alloc(5000, 7), random.subarray(10000, 20000)]),
  'this test': fs.readFileSync(__filename),
};
const settings = [['-9e'], ['-0'], ['--lzma1=preset=6,lc=0,lp=2,pb=0'], ['--lzma1=preset=9,lc=4,lp=0,pb=4']];

test('unpacks what xz packs, byte for byte', () => {
  for (const [name, bytes] of Object.entries(inputs))
    for (const options of settings) {
      const packed = xz(bytes, ...options);
      assert.ok(unpack(packed).equals(bytes), `${name} ${options}`);
      assert.ok(unpack(sized(packed, bytes.length)).equals(bytes), `${name} ${options}, sized`);
    }
});

test('refuses cut and damaged data', () => {
  const packed = xz(inputs.mixed, '-9e');
  for (const length of [0, 5, 17, 18, 100, packed.length - 1])
    assert.throws(() => unpack(packed.subarray(0, length)), /damaged/, `cut to ${length}`);
  for (const size of [0, inputs.mixed.length - 1, inputs.mixed.length + 1, 2 ** 32])
    assert.throws(() => unpack(sized(packed, size)), /damaged/, `sized ${size}`);
  // Other damage ends in other bytes or in the error, never in a hang.
  for (let i = 0; i < 200; i++) {
    const damaged = sized(packed, i % 2 ? inputs.mixed.length : 2n ** 64n - 1n);
    damaged[18 + ((i * 7919) % (packed.length - 18))] ^= 1 + (i % 255);
    try {
      unpack(damaged);
    } catch (error) {
      assert.match(error.message, /damaged/);
    }
  }
});
