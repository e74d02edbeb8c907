// The import program's DXF text store against the plain list of group lines
// it replaces: random runs of groups, nested marks, rollbacks (twice to one
// mark too, and across chunks) must give the same text and the same "wrote
// since" answers. Exit codes: 0 passed, 1 failed.
//   node check_dxfchunks.mjs PATH/dxfchunks.mjs

import { pathToFileURL } from 'node:url';
import process from 'node:process';

const { DxfChunks } = await import(pathToFileURL(process.argv[2]).href);

// The behaviour to keep: one line list, joined at the end.
class Lines {
    constructor() {
        this.lines = [];
    }
    tag(code, text) {
        this.lines.push(String(code).padStart(3, ' '), text);
    }
    mark() {
        return this.lines.length;
    }
    rollback(mark) {
        this.lines.length = mark;
    }
    wroteSince(mark) {
        return this.lines.length !== mark;
    }
    text() {
        return this.lines.length ? this.lines.join('\r\n') + '\r\n' : '';
    }
}

// A fixed sequence of pseudo-random numbers, so a failure is repeatable.
let seed = 12345;
function random(n) {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return Math.floor((seed / 2147483648) * n);
}

const VALUES = ['LINE', '', '0.0', '1E+21', 'Ünïcødé 文字', undefined, null, 42, 'AcDbEntity'];
const failures = [];
for (const chunkGroups of [1, 2, 3, 7, 4096]) {
    for (let run = 0; run < 200; ++run) {
        const ours = new DxfChunks(chunkGroups);
        const lines = new Lines();
        const marks = []; // [ours, lines], innermost last
        const steps = 5 + random(300);
        for (let step = 0; step < steps; ++step) {
            const what = random(10);
            if (what < 5) {
                const code = [0, 5, 8, 10, 330, 1000, 1071][random(7)];
                const value = VALUES[random(VALUES.length)];
                ours.tag(code, value);
                lines.tag(code, value);
            } else if (what < 7) {
                marks.push([ours.mark(), lines.mark()]);
            } else if (what < 9 && marks.length) {
                // Back to a mark still open; those taken after it are gone.
                const i = random(marks.length);
                ours.rollback(marks[i][0]);
                lines.rollback(marks[i][1]);
                marks.length = i + 1;
            } else if (marks.length) {
                marks.pop();
            }
            for (const [m, l] of marks) {
                if (ours.wroteSince(m) !== lines.wroteSince(l)) {
                    failures.push(`chunks of ${chunkGroups}, run ${run}, step ${step}: "wrote since" differs`);
                    break;
                }
            }
        }
        if (ours.pieces().join('') !== lines.text()) failures.push(`chunks of ${chunkGroups}, run ${run}: the text differs`);
    }
}
for (const failure of failures.slice(0, 20)) console.log(failure);
console.log(failures.length ? `${failures.length} failures` : 'all runs gave the same text');
process.exitCode = failures.length ? 1 : 0;
