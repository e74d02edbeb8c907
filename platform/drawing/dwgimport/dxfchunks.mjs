// The DXF text of the import program (dwgimport.mjs) as it is written:
// groups, each its code line and value line as one string, joined into
// chunks of text as they come. A drawing of some megabytes has millions of
// lines: kept one string each until the end, they all outlived the young
// generation and the collector cost more than the writing did. The chunks
// are written one by one, never joined into one text.

const CHUNK_GROUPS = 4096;

const CODE_LINES = [];
function codeLine(code) {
    let line = CODE_LINES[code];
    if (line === undefined) {
        line = String(code).padStart(3, ' ') + '\r\n';
        if (Number.isInteger(code) && code >= 0 && code < 1100) CODE_LINES[code] = line;
    }
    return line;
}

export class DxfChunks {
    constructor(chunkGroups = CHUNK_GROUPS) {
        this.chunkGroups = chunkGroups;
        this.chunks = []; // text of the groups before those in parts
        this.parts = []; // one string per group since
        this.length = 0; // characters in parts
    }
    tag(code, text) {
        // As a join would: a missing value is an empty line.
        const part = codeLine(code) + (text ?? '') + '\r\n';
        this.parts.push(part);
        this.length += part.length;
        if (this.parts.length >= this.chunkGroups) this.flush();
    }
    flush() {
        if (this.parts.length === 0) return;
        this.chunks.push(this.parts.join(''));
        this.parts = [];
        this.length = 0;
    }
    // Where the output stands, to go back to when a record turns out not to
    // be writable: what was written before it never changes.
    mark() {
        return { chunks: this.chunks.length, length: this.length };
    }
    rollback(mark) {
        if (this.chunks.length > mark.chunks) {
            const chunk = this.chunks[mark.chunks];
            this.chunks.length = mark.chunks;
            this.parts = [chunk];
            this.length = chunk.length;
        }
        while (this.length > mark.length) {
            const last = this.parts.pop();
            this.length -= last.length;
            if (this.length < mark.length) {
                const kept = last.slice(0, mark.length - this.length);
                this.parts.push(kept);
                this.length += kept.length;
            }
        }
    }
    wroteSince(mark) {
        return this.chunks.length !== mark.chunks || this.length !== mark.length;
    }
    // The text in pieces, in order.
    pieces() {
        this.flush();
        return this.chunks;
    }
}
