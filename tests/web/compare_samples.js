// Compares two files of raw 16-bit little-endian samples (music_samples' output): prints
// "equal", or how many samples differ, by how much at most and where the first one is.
// Exit 0 when the files hold the same number of samples, none differs by more than LIMIT
// (0 by default: bit for bit) and at most SHARE of them differ at all (a fraction, 1 by
// default), 1 otherwise.
//   node compare_samples.js WANT.raw GOT.raw [LIMIT [SHARE]]
'use strict';
const fs = require('fs');

const [wantFile, gotFile, limitArg, shareArg] = process.argv.slice(2);
const limit = limitArg === undefined ? 0 : Number(limitArg);
const share = shareArg === undefined ? 1 : Number(shareArg);
if (!wantFile || !gotFile || !(limit >= 0) || !(share >= 0)) {
  console.error('usage: node compare_samples.js WANT.raw GOT.raw [LIMIT [SHARE]]');
  process.exit(2);
}
const want = fs.readFileSync(wantFile), got = fs.readFileSync(gotFile);
if (want.length % 2 !== 0 || got.length % 2 !== 0) {
  console.log('a file holds an odd number of bytes');
  process.exit(1);
}
const n = Math.min(want.length, got.length) / 2;
let differ = 0, most = 0, first = -1;
for (let i = 0; i < n; i++) {
  const d = Math.abs(want.readInt16LE(i * 2) - got.readInt16LE(i * 2));
  if (d !== 0) {
    differ++;
    if (first < 0) first = i;
    if (d > most) most = d;
  }
}
const lengths = want.length === got.length ? '' : `, ${got.length / 2} samples, not ${want.length / 2}`;
if (differ === 0 && !lengths) {
  console.log(`equal (${n} samples)`);
} else {
  console.log(`${differ} of ${n} samples differ, by at most ${most}` +
              (first >= 0 ? `, the first at sample ${first}` : '') + lengths);
}
process.exit(lengths === '' && most <= limit && differ <= share * n ? 0 : 1);
