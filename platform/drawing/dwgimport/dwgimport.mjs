#!/usr/bin/env node
// Reads a DWG drawing and writes it as DXF 2018 (AC1032, UTF-8) for the
// drawing runtime, which reads only DXF.
//
//   node dwgimport.mjs IN.dwg OUT.dxf      write OUT.dxf
//   node dwgimport.mjs IN.dwg -            write the DXF to stdout
//   node dwgimport.mjs --summary IN.dwg    only count, write nothing
//
// stderr carries exactly one line: on success a JSON object with the
// top-level entity counts per type ("entities") and per layout
// ("layouts"), the entities written as proxies because they cannot be
// written as themselves ("proxies", by the reader's type names; they count
// as ACAD_PROXY_ENTITY above; "proxyGraphics" counts those of them that draw
// the graphics the file keeps of them), the entities and objects that could not be
// written at all ("unwritten", "unwrittenObjects", and the number of
// extended-data groups left out, "unwrittenXData"), the DWG
// version and what became of the preview ("thumbnail"); on failure a plain
// one-line reason. Exit codes: 0 success, 2 usage, 3 input missing or not
// readable, 4 not a (readable, supported) DWG file, 5 the output cannot be
// written, 6 the reader is not installed or failed unexpectedly.
// The output is written to a temporary file beside OUT.dxf and renamed only
// when complete; on stdout it is written only once complete, so a failed run
// writes nothing there. The WebAssembly reader is loaded from node_modules beside
// this file; nothing is fetched at run time.

import fs from 'node:fs';
import path from 'node:path';
import process from 'node:process';
import v8 from 'node:v8';
import zlib from 'node:zlib';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { DxfChunks } from './dxfchunks.mjs';

const EXIT_USAGE = 2;
const EXIT_INPUT = 3;
const EXIT_READ = 4;
const EXIT_WRITE = 5;
const EXIT_INTERNAL = 6;

class ImportFailure extends Error {
    constructor(code, message) {
        super(message);
        this.exitCode = code;
    }
}

const here = path.dirname(fileURLToPath(import.meta.url));
const packageDir = path.join(here, 'node_modules', '@mlightcad', 'libredwg-web');

// ---------------------------------------------------------------------------
// Small helpers

const RAD2DEG = 180 / Math.PI;
const deg = (radians) => num(radians) * RAD2DEG;

function num(value, fallback = 0) {
    if (typeof value === 'bigint') return Number(value);
    if (typeof value === 'boolean') return value ? 1 : 0;
    const n = Number(value);
    return Number.isFinite(n) ? n : fallback;
}

function int(value, fallback = 0) {
    return Math.trunc(num(value, fallback));
}

function pt(value) {
    if (!value || typeof value !== 'object') return { x: 0, y: 0, z: 0 };
    return { x: num(value.x), y: num(value.y), z: num(value.z) };
}

function hex(value) {
    if (value === undefined || value === null || value === '') return '';
    if (typeof value === 'bigint') return value.toString(16).toUpperCase();
    if (typeof value === 'number') return Number.isSafeInteger(value) && value > 0 ? value.toString(16).toUpperCase() : '';
    const text = String(value).trim().toUpperCase();
    return /^[0-9A-F]{1,16}$/.test(text) && !/^0+$/.test(text) ? text.replace(/^0+/, '') : '';
}

// Control characters would end a DXF line early or confuse a reader; the
// caret form is the one DXF itself uses for them.
function dxfText(value) {
    const text = value === undefined || value === null ? '' : String(value);
    return text.replace(/[\x00-\x1f^]/g, (c) => (c === '^' ? '^ ' : '^' + String.fromCharCode(c.charCodeAt(0) + 64)));
}

// Table and block names end up as single lines too, and must not be empty.
function dxfName(value, fallback) {
    const text = dxfText(value).trim();
    return text === '' ? fallback : text;
}

function realText(value) {
    const n = num(value);
    const text = String(n);
    return Number.isInteger(n) && !text.includes('e') ? text + '.0' : text;
}

// ---------------------------------------------------------------------------
// DXF output: the groups gathered by DxfChunks (dxfchunks.mjs), written
// by kind of value.

class DxfOut extends DxfChunks {
    str(code, value) {
        this.tag(code, dxfText(value));
    }
    int(code, value) {
        this.tag(code, String(int(value)));
    }
    real(code, value) {
        this.tag(code, realText(value));
    }
    handle(code, value) {
        const h = hex(value);
        if (h) this.tag(code, h);
    }
    point(code, value, withZ = true) {
        const p = pt(value);
        this.real(code, p.x);
        this.real(code + 10, p.y);
        if (withZ) this.real(code + 20, p.z);
    }
    point2(code, value, z = 0) {
        const p = pt(value);
        this.real(code, p.x);
        this.real(code + 10, p.y);
        this.real(code + 20, z);
    }
    extrusion(value) {
        if (!value) return;
        const p = pt(value);
        if (p.x === 0 && p.y === 0 && (p.z === 1 || p.z === 0)) return;
        this.point(210, p);
    }
}

// Lineweights are stored in the DWG as an index into this list.
const LINEWEIGHTS = [0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211];
function lineweight(index) {
    const i = int(index, 29);
    if (i >= 0 && i < LINEWEIGHTS.length) return LINEWEIGHTS[i];
    if (i === 29) return -1;
    if (i === 30) return -2;
    return -3;
}

// ---------------------------------------------------------------------------
// Loading the package

async function loadReader() {
    const wasmDir = path.join(packageDir, 'wasm');
    if (!fs.existsSync(path.join(wasmDir, 'libredwg-web.wasm'))) {
        throw new ImportFailure(EXIT_INTERNAL, `the DWG reader is not installed (${packageDir} is missing; run npm ci beside dwgimport.mjs)`);
    }
    // Each run is one short process. The decoder's baseline code is ready
    // at once; optimising its large functions took longer than it saved,
    // and Node waits for those compilations before the process may end.
    v8.setFlagsFromString('--liftoff-only');
    const mod = await import(pathToFileURL(path.join(packageDir, 'dist', 'libredwg-web.js')).href);
    const messages = [];
    let instance;
    try {
        instance = await mod.createModule({
            locateFile: (file) => path.join(wasmDir, file),
            // The package's own loader copies the 9 MB module once more before
            // compiling it; fresh memory is what a short run pays most for.
            instantiateWasm: (imports, receiveInstance) =>
                WebAssembly.instantiate(fs.readFileSync(path.join(wasmDir, 'libredwg-web.wasm')), imports).then(
                    ({ instance: wasm, module }) => receiveInstance(wasm, module)
                ),
            print: () => {},
            printErr: (line) => {
                if (messages.length < 20) messages.push(String(line));
            }
        });
    } catch (error) {
        // A damaged module is one line like every other failure.
        throw new ImportFailure(EXIT_INTERNAL, `the DWG reader could not be loaded (${oneLine(error)})`);
    }
    const lib = mod.LibreDwg.createByWasmInstance(instance);
    return { mod, instance, lib, messages };
}

// The package reports through console; only our own line may reach stderr.
function quietly(fn) {
    const saved = { log: console.log, warn: console.warn, error: console.error, info: console.info, debug: console.debug };
    for (const name of Object.keys(saved)) console[name] = () => {};
    try {
        return fn();
    } finally {
        Object.assign(console, saved);
    }
}

function looksLikeDwg(bytes) {
    if (bytes.length < 6) return false;
    const magic = bytes.subarray(0, 6).toString('latin1');
    return /^(AC\d\.\d|AC\d{4}|AC2\.\d|MC0\.0)/.test(magic);
}

// ---------------------------------------------------------------------------
// Raw inventory: what the DWG holds, object by object, so that anything the
// converted database lacks can be counted and the tables it leaves out
// (views, UCS, application ids with their handles) can still be written.

const SUB_ENTITY_TYPES = new Set(['ATTRIB', 'VERTEX_2D', 'VERTEX_3D', 'VERTEX_MESH', 'VERTEX_PFACE', 'VERTEX_PFACE_FACE', 'SEQEND', 'BLOCK', 'ENDBLK']);

// Kinds the runtime draws from the fields written for them; any other entity's
// own graphics (the drawn form the file keeps of it) go along, so that one
// written as a proxy, or of a kind the runtime only keeps, still draws.
const SELF_DRAWN_TYPES = new Set([
    'LINE', 'POINT', 'CIRCLE', 'ARC', 'ELLIPSE', 'SPLINE', 'TEXT', 'MTEXT', 'ATTDEF', 'ATTRIB', 'INSERT', 'MINSERT',
    'LWPOLYLINE', 'POLYLINE_2D', 'POLYLINE_3D', 'POLYLINE_PFACE', 'POLYLINE_MESH', 'SOLID', 'TRACE', '3DFACE', 'RAY',
    'XLINE', 'VIEWPORT', 'HATCH', 'LEADER', 'TOLERANCE', 'SHAPE', 'IMAGE', 'WIPEOUT', 'MLINE', 'DIMENSION_ORDINATE',
    'DIMENSION_LINEAR', 'DIMENSION_ALIGNED', 'DIMENSION_ANG3PT', 'DIMENSION_ANG2LN', 'DIMENSION_RADIUS',
    'DIMENSION_DIAMETER', 'ARC_DIMENSION', 'LARGE_RADIAL_DIMENSION'
]);

// Written through the tables of the converted database.
const TABLE_ENTRY_TYPES = new Set(['BLOCK_HEADER', 'LAYER', 'STYLE', 'LTYPE', 'VPORT', 'DIMSTYLE']);


function field(lib, tio, name, fallback) {
    try {
        const value = lib.dwg_dynapi_entity_data(tio, name);
        return value === undefined || value === null ? fallback : value;
    } catch {
        return fallback;
    }
}

function takeInventory(ctx, data, db) {
    const { instance, lib, mod } = ctx;
    const T = mod.Dwg_Object_Type;
    const typeName = new Map();
    for (const [key, value] of Object.entries(T)) {
        if (typeof value === 'number' && key.startsWith('DWG_TYPE_')) typeName.set(value, key.slice(9));
    }
    const classes = [];
    const numClasses = instance.dwg_get_num_classes(data);
    for (let i = 0; i < numClasses; i++) {
        try {
            classes.push(lib.dwg_get_class(data, i));
        } catch {
            classes.push(null);
        }
    }
    const inv = {
        entities: new Map(), // handle -> dxf kind
        objects: new Map(), // handle -> kind
        controls: new Map(), // table name -> handle
        appids: [],
        views: [],
        ucs: [],
        extraEntities: [], // entities the package reads but does not convert
        vertices: new Map(), // owner handle -> vertices in file order
        clipBoundaries: new Map(), // image or wipeout handle -> 2D points
        fixes: new Map(), // handle -> values the package gives wrongly or not at all
        mlineStyles: [], // the package converts none
        graphics: new Map(), // handle -> the entity's own drawn form, for kinds the runtime does not draw itself
        maxHandle: 0n
    };
    const layerNames = new Map(db.tables.LAYER.entries.map((l) => [hex(l.handle), l.name]));
    const ltypeNames = new Map(db.tables.LTYPE.entries.map((l) => [hex(l.handle), l.name]));
    // Entities the package hands over; any other entity of the file arrives as a
    // proxy with its common properties, never as nothing.
    const converted = new Set();
    for (const record of db.tables.BLOCK_RECORD.entries) {
        for (const e of record.entities || []) converted.add(hex(e.handle));
    }
    const count = instance.dwg_get_num_objects(data);
    for (let i = 0; i < count; i++) {
        const obj = instance.dwg_get_object(data, i);
        if (!obj) continue;
        let handle = null;
        try {
            handle = lib.dwg_obj_get_handle_value(obj);
        } catch {
            handle = null;
        }
        if (typeof handle === 'bigint' && handle > inv.maxHandle) inv.maxHandle = handle;
        const fixed = instance.dwg_object_get_fixedtype(obj);
        let name = typeName.get(fixed) ?? `TYPE_${fixed}`;
        if (name === 'UNKNOWN_ENT' || name === 'UNKNOWN_OBJ' || name === 'PROXY_ENTITY' || name === 'PROXY_OBJECT') {
            const cls = classes[instance.dwg_object_get_type(obj) - 500];
            if (cls && cls.dxfname) name = String(cls.dxfname);
        }
        const h = handle === null ? '' : hex(handle);
        if (!h) continue;
        const supertype = instance.dwg_object_get_supertype(obj);
        if (supertype === 0) {
            const fix = readFixes(ctx, obj, name);
            if (fix) inv.fixes.set(h, fix);
            if (!SUB_ENTITY_TYPES.has(name)) inv.entities.set(h, name);
            if (!SELF_DRAWN_TYPES.has(name) && !SUB_ENTITY_TYPES.has(name) && !name.startsWith('VERTEX_')) {
                const graphics = readGraphics(ctx, obj);
                if (graphics) inv.graphics.set(h, graphics);
            }
            if (name === 'TRACE') {
                const extra = readTrace(ctx, obj, h, layerNames, ltypeNames);
                if (extra) inv.extraEntities.push(extra);
            } else if (name === 'HELIX') {
                const extra = readHelix(ctx, obj, h, layerNames, ltypeNames);
                if (extra) inv.extraEntities.push(extra);
            } else if (name === 'POLYLINE_PFACE' || name === 'POLYLINE_MESH') {
                const extra = readMesh(ctx, obj, h, name, layerNames, ltypeNames);
                if (extra) inv.extraEntities.push(extra);
            } else if (name === 'IMAGE' || name === 'WIPEOUT') {
                const boundary = readClipBoundary(ctx, obj);
                if (boundary) inv.clipBoundaries.set(h, boundary);
            } else if (name.startsWith('VERTEX_')) {
                const vertex = readVertex(ctx, obj, h, name);
                if (vertex) {
                    if (!inv.vertices.has(vertex.owner)) inv.vertices.set(vertex.owner, []);
                    inv.vertices.get(vertex.owner).push(vertex);
                }
            } else if (!SUB_ENTITY_TYPES.has(name) && !converted.has(h)) {
                const extra = readProxy(ctx, obj, h, name, layerNames, ltypeNames);
                if (extra) inv.extraEntities.push(extra);
            }
            continue;
        }
        if (name.endsWith('_CONTROL')) {
            inv.controls.set(name.slice(0, -8), h);
            continue;
        }
        const tio = instance.dwg_object_to_object_tio(obj);
        if (name === 'APPID' && tio) {
            inv.appids.push({ handle: h, name: field(lib, tio, 'name', ''), flag: field(lib, tio, 'flag', 0) });
        } else if (name === 'VIEW' && tio) {
            inv.views.push({
                handle: h,
                name: field(lib, tio, 'name', ''),
                flag: field(lib, tio, 'flag', 0),
                height: field(lib, tio, 'VIEWSIZE', 0),
                width: field(lib, tio, 'view_width', 0),
                center: field(lib, tio, 'VIEWCTR', null),
                target: field(lib, tio, 'view_target', null),
                direction: field(lib, tio, 'VIEWDIR', null),
                twist: field(lib, tio, 'twist_angle', 0),
                lens: field(lib, tio, 'lens_length', 50),
                front: field(lib, tio, 'front_clip_z', 0),
                back: field(lib, tio, 'back_clip_z', 0),
                mode: field(lib, tio, 'VIEWMODE', 0),
                renderMode: field(lib, tio, 'render_mode', 0)
            });
        } else if (name === 'MLINESTYLE' && tio) {
            const style = readMlineStyle(ctx, obj, tio, h);
            if (style) inv.mlineStyles.push(style);
            inv.objects.set(h, name);
        } else if (name === 'UCS' && tio) {
            inv.ucs.push({
                handle: h,
                name: field(lib, tio, 'name', ''),
                flag: field(lib, tio, 'flag', 0),
                origin: field(lib, tio, 'ucsorg', null),
                xAxis: field(lib, tio, 'ucsxdir', null),
                yAxis: field(lib, tio, 'ucsydir', null),
                elevation: field(lib, tio, 'ucs_elevation', 0)
            });
        } else if (!TABLE_ENTRY_TYPES.has(name)) {
            inv.objects.set(h, name);
        }
    }
    return inv;
}

// The drawn form a file keeps of an entity (proxy graphics), or null.
function readGraphics(ctx, obj) {
    try {
        const bytes = ctx.lib.dwg_entity_get_preview(obj);
        return bytes && bytes.length ? Buffer.from(bytes) : null;
    } catch {
        return null;
    }
}

function refHandle(ref) {
    if (!ref || typeof ref !== 'object') return '';
    return hex(ref.absolute_ref ?? (ref.handleref && ref.handleref.value));
}

// The common properties of an entity that the package does not convert.
function rawCommon(ctx, obj, handle, layerNames, ltypeNames) {
    const { instance, lib } = ctx;
    const entity = instance.dwg_object_to_entity(obj);
    if (!entity) return null;
    const color = lib.dwg_object_entity_get_color_object(entity) || {};
    // Entities of the two layout blocks name their space, not their owner.
    const space = ['', '*PAPER_SPACE', '*MODEL_SPACE'][instance.dwg_object_entity_get_entmode(entity)] || '';
    return {
        handle,
        ownerSpace: space,
        ownerBlockRecordSoftId: refHandle(lib.dwg_object_entity_get_ownerhandle_object(entity)),
        layer: layerNames.get(refHandle(lib.dwg_object_entity_get_layer_object_ref(entity))) ?? '0',
        lineType: ltypeNames.get(refHandle(lib.dwg_object_entity_get_ltype_object_ref(entity))) ?? '',
        colorIndex: color.index,
        lineweight: instance.dwg_object_entity_get_line_weight(entity),
        isVisible: !instance.dwg_object_entity_get_invisible(entity)
    };
}

// An entity the package does not convert: its common properties, written as a
// proxy entity.
function readProxy(ctx, obj, handle, kind, layerNames, ltypeNames) {
    try {
        const common = rawCommon(ctx, obj, handle, layerNames, ltypeNames);
        return common ? { ...common, type: 'PROXY', originalType: kind } : null;
    } catch {
        return null;
    }
}

// A trace has the fields of a solid; the package converts only the latter.
function readTrace(ctx, obj, handle, layerNames, ltypeNames) {
    try {
        const common = rawCommon(ctx, obj, handle, layerNames, ltypeNames);
        const tio = ctx.instance.dwg_object_to_entity_tio(obj);
        if (!common || !tio) return null;
        const elevation = num(field(ctx.lib, tio, 'elevation', 0));
        const corner = (name) => ({ ...pt(field(ctx.lib, tio, name, null)), z: elevation });
        return {
            ...common,
            type: 'TRACE',
            thickness: field(ctx.lib, tio, 'thickness', 0),
            corner1: corner('corner1'),
            corner2: corner('corner2'),
            corner3: corner('corner3'),
            corner4: corner('corner4'),
            extrusionDirection: field(ctx.lib, tio, 'extrusion', null)
        };
    } catch {
        return null;
    }
}

// Fields the package's conversion loses or takes from the wrong place:
// the elevation of planar entities (their points come without z), the
// default value of an attribute definition, whether a leader has its
// arrowhead, and a spline's flags.
const FIX_FIELDS = {
    TEXT: { elevation: 'elevation' },
    ATTRIB: { elevation: 'elevation' },
    ATTDEF: { elevation: 'elevation', defaultValue: 'default_value' },
    SOLID: { elevation: 'elevation' },
    LEADER: { arrowheadOn: 'arrowhead_on' },
    SPLINE: { flag: 'flag' }
};

function readFixes(ctx, obj, kind) {
    const wanted = FIX_FIELDS[kind];
    if (!wanted && kind !== 'MLINE') return null;
    try {
        const tio = ctx.instance.dwg_object_to_entity_tio(obj);
        if (!tio) return null;
        if (kind === 'MLINE') {
            const ref = field(ctx.lib, tio, 'mlinestyle', 0);
            return { styleHandle: ref ? hex(ctx.lib.dwg_ref_get_id(ref)) : '' };
        }
        const fix = {};
        for (const [key, name] of Object.entries(wanted)) {
            const value = field(ctx.lib, tio, name, undefined);
            if (value !== undefined) fix[key] = value;
        }
        return fix;
    } catch {
        return null;
    }
}

function colorIndexOfDwgColor(color) {
    if (!color || typeof color !== 'object') return 256;
    if (color.method === 0xc0) return 256;
    if (color.method === 0xc1) return 0;
    return int(color.index, 256);
}

// A multiline style with its element lines (offset and colour each).
function readMlineStyle(ctx, obj, tio, handle) {
    try {
        const { lib } = ctx;
        const f = (name, fallback = 0) => field(lib, tio, name, fallback);
        const count = int(f('num_lines'));
        const pointer = f('lines', 0);
        const size = lib.dwg_dynapi_subclass_size('MLINESTYLE_line');
        if (count < 0 || count > 16 || (count && (!pointer || !size))) return null;
        const lines = [];
        for (let i = 0; i < count; i++) {
            const at = pointer + i * size;
            lines.push({
                offset: lib.dwg_dynapi_subclass_data(at, 'MLINESTYLE_line', 'offset'),
                color: colorIndexOfDwgColor(lib.dwg_dynapi_subclass_data(at, 'MLINESTYLE_line', 'color'))
            });
        }
        const owner = lib.dwg_object_object_get_ownerhandle_object(lib.dwg_object_get_tio(obj));
        return {
            handle,
            ownerHandle: refHandle(owner),
            name: f('name', ''),
            description: f('description', ''),
            flag: f('flag'),
            fillColor: colorIndexOfDwgColor(f('fill_color', null)),
            startAngle: f('start_angle', Math.PI / 2),
            endAngle: f('end_angle', Math.PI / 2),
            lines
        };
    } catch {
        return null;
    }
}

// The clipping boundary of an image is a list of 2D points; the package
// reads it as 3D points and so hands over shifted and stray values.
function readClipBoundary(ctx, obj) {
    try {
        const tio = ctx.instance.dwg_object_to_entity_tio(obj);
        const count = int(field(ctx.lib, tio, 'num_clip_verts', 0));
        const pointer = field(ctx.lib, tio, 'clip_verts', 0);
        if (!tio || count <= 0 || count > 100000 || !pointer) return [];
        return ctx.lib.dwg_ptr_to_point2d_array(pointer, count);
    } catch {
        return null;
    }
}

// A helix is a spline with its axis, radius and turns; the package does
// not convert it.
function readHelix(ctx, obj, handle, layerNames, ltypeNames) {
    try {
        const { instance, lib } = ctx;
        const common = rawCommon(ctx, obj, handle, layerNames, ltypeNames);
        const tio = instance.dwg_object_to_entity_tio(obj);
        if (!common || !tio) return null;
        const f = (name, fallback = 0) => field(lib, tio, name, fallback);
        const knotCount = int(f('num_knots'));
        const controlCount = int(f('num_ctrl_pts'));
        const fitCount = int(f('num_fit_pts'));
        const limit = 1000000;
        if (knotCount < 0 || controlCount < 0 || fitCount < 0 || knotCount > limit || controlCount > limit || fitCount > limit) return null;
        const knots = knotCount && f('knots') ? lib.dwg_ptr_to_double_array(f('knots'), knotCount) : [];
        const control = controlCount && f('ctrl_pts') ? lib.dwg_ptr_to_point4d_array(f('ctrl_pts'), controlCount) : [];
        const fit = fitCount && f('fit_pts') ? lib.dwg_ptr_to_point3d_array(f('fit_pts'), fitCount) : [];
        const rational = int(f('rational')) !== 0;
        return {
            ...common,
            type: 'HELIX',
            flag: f('flag'),
            degree: f('degree', 3),
            knotTolerance: f('knot_tol', 1e-10),
            controlTolerance: f('ctrl_tol', 1e-10),
            fitTolerance: f('fit_tol', 1e-10),
            knots,
            controlPoints: control,
            weights: rational ? control.map((c) => c.w) : undefined,
            fitPoints: fit,
            majorVersion: f('major_version', 31),
            maintenanceVersion: f('maint_version', 8),
            axisBase: f('axis_base_pt', null),
            start: f('start_pt', null),
            axis: f('axis_vector', null),
            radius: f('radius'),
            turns: f('turns'),
            turnHeight: f('turn_height'),
            handedness: f('handedness'),
            constraint: f('constraint_type')
        };
    } catch {
        return null;
    }
}

// Polyface and polygon meshes: the package converts neither.
function readMesh(ctx, obj, handle, kind, layerNames, ltypeNames) {
    try {
        const common = rawCommon(ctx, obj, handle, layerNames, ltypeNames);
        const tio = ctx.instance.dwg_object_to_entity_tio(obj);
        if (!common || !tio) return null;
        const f = (name, fallback = 0) => field(ctx.lib, tio, name, fallback);
        if (kind === 'POLYLINE_PFACE') {
            return { ...common, type: 'POLYFACE', flag: 64, vertexCount: f('numverts'), faceCount: f('numfaces') };
        }
        return {
            ...common,
            type: 'POLYMESH',
            flag: int(f('flag')) | 16,
            mCount: f('num_m_verts'),
            nCount: f('num_n_verts'),
            mDensity: f('m_density'),
            nDensity: f('n_density'),
            smoothType: f('curve_type')
        };
    } catch {
        return null;
    }
}

// Vertices straight from the file: the package's own lists of a polyline's
// vertices can come out one short.
function readVertex(ctx, obj, handle, kind) {
    try {
        const { instance, lib } = ctx;
        const entity = instance.dwg_object_to_entity(obj);
        const tio = instance.dwg_object_to_entity_tio(obj);
        if (!entity || !tio) return null;
        const owner = refHandle(lib.dwg_object_entity_get_ownerhandle_object(entity));
        if (!owner) return null;
        const f = (name, fallback = 0) => field(lib, tio, name, fallback);
        const vertex = { handle, owner, kind, flag: f('flag'), ...pt(f('point', null)) };
        if (kind === 'VERTEX_2D') {
            vertex.startWidth = f('start_width');
            vertex.endWidth = f('end_width');
            vertex.bulge = f('bulge');
            vertex.tangentDirection = f('tangent_dir');
        } else if (kind === 'VERTEX_PFACE_FACE') {
            const indices = f('vertind', null);
            vertex.indices = indices && typeof indices === 'object' ? Object.values(indices).slice(0, 4).map((i) => int(i)) : [];
        }
        return vertex;
    } catch {
        return null;
    }
}

// Dictionary keys of drawings older than 2007 come out of the package as
// pairs of 8-bit characters taken for one UTF-16 unit each; this undoes that.
function repairNarrowKey(key, decoder) {
    const bytes = [];
    for (const ch of String(key)) {
        const unit = ch.codePointAt(0);
        if (unit > 0xffff) return key;
        const lo = unit & 0xff;
        const hi = unit >> 8;
        if (lo === 0) break;
        bytes.push(lo);
        if (hi === 0) break;
        bytes.push(hi);
    }
    try {
        return decoder.decode(Uint8Array.from(bytes));
    } catch {
        return key;
    }
}

// ---------------------------------------------------------------------------
// The DXF writer

const HEADER_CODES = {
    ACADMAINTVER: 70, ANGBASE: 50, ANGDIR: 70, ATTMODE: 70, AUNITS: 70, AUPREC: 70, CECOLOR: 62, CELTSCALE: 40, CELTYPE: 6,
    CELWEIGHT: 370, CEPSNTYPE: 380, CHAMFERA: 40, CHAMFERB: 40, CHAMFERC: 40, CHAMFERD: 40, CLAYER: 8, CMLJUST: 70, CMLSCALE: 40,
    CSHADOW: 280, DIMADEC: 70, DIMALT: 70, DIMALTD: 70, DIMALTF: 40, DIMALTRND: 40, DIMALTTD: 70, DIMALTTZ: 70, DIMALTU: 70,
    DIMALTZ: 70, DIMAPOST: 1, DIMASO: 70, DIMASSOC: 280, DIMASZ: 40, DIMATFIT: 70, DIMAUNIT: 70, DIMAZIN: 70, DIMBLK: 1, DIMBLK1: 1,
    DIMBLK2: 1, DIMCEN: 40, DIMCLRD: 70, DIMCLRE: 70, DIMCLRT: 70, DIMDEC: 70, DIMDLE: 40, DIMDLI: 40, DIMDSEP: 70, DIMEXE: 40,
    DIMEXO: 40, DIMGAP: 40, DIMJUST: 70, DIMLFAC: 40, DIMLIM: 70, DIMLUNIT: 70, DIMLWD: 70, DIMLWE: 70, DIMPOST: 1, DIMRND: 40,
    DIMSAH: 70, DIMSCALE: 40, DIMSD1: 70, DIMSD2: 70, DIMSE1: 70, DIMSE2: 70, DIMSHO: 70, DIMSOXD: 70, DIMSTYLE: 2, DIMTAD: 70,
    DIMTDEC: 70, DIMTFAC: 40, DIMTIH: 70, DIMTIX: 70, DIMTM: 40, DIMTMOVE: 70, DIMTOFL: 70, DIMTOH: 70, DIMTOL: 70, DIMTOLJ: 70,
    DIMTP: 40, DIMTSZ: 40, DIMTVP: 40, DIMTXSTY: 7, DIMTXT: 40, DIMTZIN: 70, DIMUPT: 70, DIMZIN: 70, DISPSILH: 70, ELEVATION: 40,
    ENDCAPS: 280, EXTMAX: 10, EXTMIN: 10, EXTNAMES: 290, FILLETRAD: 40, FILLMODE: 70, FINGERPRINTGUID: 2, HALOGAP: 280,
    HIDETEXT: 280, HYPERLINKBASE: 1, INDEXCTL: 280, INSBASE: 10, INSUNITS: 70, INTERFERECOLOR: 62, INTERSECTIONCOLOR: 70,
    INTERSECTIONDISPLAY: 280, JOINSTYLE: 280, LIMCHECK: 70, LIMMAX: 10, LIMMIN: 10, LTSCALE: 40, LUNITS: 70, LUPREC: 70,
    LWDISPLAY: 290, MAXACTVP: 70, MEASUREMENT: 70, MENU: 1, MIRRTEXT: 70, OBSCOLOR: 70, OBSLTYPE: 280, ORTHOMODE: 70, PDMODE: 70,
    PDSIZE: 40, PELEVATION: 40, PEXTMAX: 10, PEXTMIN: 10, PINSBASE: 10, PLIMCHECK: 70, PLIMMAX: 10, PLIMMIN: 10, PLINEGEN: 70,
    PLINEWID: 40, PROJECTNAME: 1, PROXYGRAPHICS: 70, PSLTSCALE: 70, PSTYLEMODE: 290, PSVPSCALE: 40, PUCSORG: 10, PUCSORGBACK: 10,
    PUCSORGBOTTOM: 10, PUCSORGFRONT: 10, PUCSORGLEFT: 10, PUCSORGRIGHT: 10, PUCSORGTOP: 10, PUCSORTHOVIEW: 70, PUCSXDIR: 10,
    PUCSYDIR: 10, QTEXTMODE: 70, REGENMODE: 70, SHADEDGE: 70, SHADEDIF: 70, SHADOWPLANELOCATION: 40, SKETCHINC: 40, SKPOLY: 70,
    SORTENTS: 280, SPLINESEGS: 70, SPLINETYPE: 70, SURFTAB1: 70, SURFTAB2: 70, SURFTYPE: 70, SURFU: 70, SURFV: 70, TDCREATE: 40,
    TDINDWG: 40, TDUCREATE: 40, TDUPDATE: 40, TDUSRTIMER: 40, TDUUPDATE: 40, TEXTSIZE: 40, TEXTSTYLE: 7, THICKNESS: 40,
    TILEMODE: 70, TRACEWID: 40, TREEDEPTH: 70, UCSORG: 10, UCSORGBACK: 10, UCSORGBOTTOM: 10, UCSORGFRONT: 10, UCSORGLEFT: 10,
    UCSORGRIGHT: 10, UCSORGTOP: 10, UCSORTHOVIEW: 70, UCSXDIR: 10, UCSYDIR: 10, UNITMODE: 70, USERI1: 70, USERI2: 70, USERI3: 70,
    USERI4: 70, USERI5: 70, USERR1: 40, USERR2: 40, USERR3: 40, USERR4: 40, USERR5: 40, USRTIMER: 70, VERSIONGUID: 2,
    VISRETAIN: 70, WORLDVIEW: 70, XCLIPFRAME: 280, XEDIT: 290
};

const TWO_D_HEADER_POINTS = new Set(['LIMMIN', 'LIMMAX', 'PLIMMIN', 'PLIMMAX']);

const DIMSTYLE_CODES = {
    DIMPOST: 3, DIMAPOST: 4, DIMSCALE: 40, DIMASZ: 41, DIMEXO: 42, DIMDLI: 43, DIMEXE: 44, DIMRND: 45, DIMDLE: 46, DIMTP: 47,
    DIMTM: 48, DIMTXT: 140, DIMCEN: 141, DIMTSZ: 142, DIMALTF: 143, DIMLFAC: 144, DIMTVP: 145, DIMTFAC: 146, DIMGAP: 147,
    DIMALTRND: 148, DIMTOL: 71, DIMLIM: 72, DIMTIH: 73, DIMTOH: 74, DIMSE1: 75, DIMSE2: 76, DIMTAD: 77, DIMZIN: 78, DIMAZIN: 79,
    DIMALT: 170, DIMALTD: 171, DIMTOFL: 172, DIMSAH: 173, DIMTIX: 174, DIMSOXD: 175, DIMCLRD: 176, DIMCLRE: 177, DIMCLRT: 178,
    DIMADEC: 179, DIMDEC: 271, DIMTDEC: 272, DIMALTU: 273, DIMALTTD: 274, DIMAUNIT: 275, DIMFRAC: 276, DIMLUNIT: 277,
    DIMDSEP: 278, DIMTMOVE: 279, DIMJUST: 280, DIMSD1: 281, DIMSD2: 282, DIMTOLJ: 283, DIMTZIN: 284, DIMALTZ: 285, DIMALTTZ: 286,
    DIMUPT: 288, DIMATFIT: 289, DIMLWD: 371, DIMLWE: 372
};
const DIMSTYLE_STRINGS = new Set(['DIMPOST', 'DIMAPOST']);
const DIMSTYLE_REALS = new Set([40, 41, 42, 43, 44, 45, 46, 47, 48, 140, 141, 142, 143, 144, 145, 146, 147, 148]);

function colorIndexOf(value, fallback) {
    if (value && typeof value === 'object') return int(value.index, fallback);
    return int(value, fallback);
}

function decimalSeparator(value) {
    if (typeof value === 'string') return value.length ? value.charCodeAt(0) : 46;
    return int(value, 46);
}

class DxfWriter {
    constructor(db, inv, options) {
        this.db = db;
        this.inv = inv;
        this.out = new DxfOut();
        this.nextHandle = inv.maxHandle + 1n;
        this.written = new Set(); // handles of every written entity
        this.tableHandles = new Set(); // tables and their records
        this.unwrittenXData = 0;
        this.writtenObjects = new Set();
        this.counts = {}; // top-level entities per DXF type
        this.layoutCounts = {}; // per layout name
        this.unwritten = {};
        this.proxies = {}; // entities written as proxies, by their own kind
        this.proxyGraphics = {}; // those of them that carry the file's graphics of them
        this.decoder = options.decoder;
        this.narrowKeys = options.narrowKeys;
        this.thumbnail = options.thumbnail;
        this.layersHavePlotFlag = options.layersHavePlotFlag !== false;
        this.blockRecords = db.tables.BLOCK_RECORD.entries;
        this.styleHandles = new Map(db.tables.STYLE.entries.map((s) => [String(s.name).toUpperCase(), hex(s.handle)]));
        if (options.narrowKeys) {
            for (const d of db.objects.DICTIONARY) {
                d.entries = Object.fromEntries(Object.entries(d.entries || {}).map(([k, v]) => [repairNarrowKey(k, options.decoder), v]));
            }
        }
        this.adoptExtraEntities();
        this.ensureLayouts();
        this.uniqueBlockNames();
        this.viewportIds = new Map();
        for (const record of this.blockRecords) {
            const viewports = (record.entities || []).filter((e) => e.type === 'VIEWPORT').map((e) => hex(e.handle));
            viewports.sort((a, b) => (BigInt('0x' + (a || '0')) < BigInt('0x' + (b || '0')) ? -1 : 1));
            viewports.forEach((h, i) => this.viewportIds.set(h, i + 1));
        }
        this.blockNames = new Set(this.blockRecords.map((b) => dxfName(b.name, '').toUpperCase()));
        this.layoutNameByHandle = new Map(db.objects.LAYOUT.map((l) => [hex(l.handle), l.layoutName]));
        this.layoutNameByRecord = new Map(db.objects.LAYOUT.map((l) => [hex(l.paperSpaceTableId), l.layoutName]));
        this.objectHandles = this.collectObjectHandles();
    }

    adoptExtraEntities() {
        const byHandle = new Map(this.blockRecords.map((b) => [hex(b.handle), b]));
        for (const e of this.inv.extraEntities) {
            const record = byHandle.get(hex(e.ownerBlockRecordSoftId)) ??
                this.blockRecords.find((b) => e.ownerSpace && String(b.name).toUpperCase() === e.ownerSpace);
            if (record) (record.entities ??= []).push(e);
        }
    }

    // A DXF 2018 file has a model space and a paper space, each with its
    // layout in the ACAD_LAYOUT dictionary; drawings from before 2000 have
    // no layouts, and those before R13 no dictionaries either.
    ensureLayouts() {
        const records = this.blockRecords;
        let model = records.find((r) => this.layoutBlockKind(r) === 'model');
        let paper = records.find((r) => this.layoutBlockKind(r) === 'paper');
        if (!model) {
            model = { handle: this.newHandle(), name: '*Model_Space', flags: 0, entities: [] };
            records.unshift(model);
        }
        if (!paper) {
            paper = { handle: this.newHandle(), name: '*Paper_Space', flags: 0, entities: [] };
            records.push(paper);
        }
        model.name = '*Model_Space';
        paper.name = '*Paper_Space';
        // A layout must name an existing block record and a name of its own.
        const recordHandles = new Set(records.map((r) => hex(r.handle)));
        const recordByLayout = new Map(records.filter((r) => hex(r.layout)).map((r) => [hex(r.layout), r]));
        for (const layout of this.db.objects.LAYOUT) {
            // Older files link a layout from its block record only.
            const record = recordByLayout.get(hex(layout.handle));
            if (record && !recordHandles.has(hex(layout.paperSpaceTableId))) layout.paperSpaceTableId = record.handle;
        }
        const layouts = this.db.objects.LAYOUT.filter((l) => hex(l.handle) && recordHandles.has(hex(l.paperSpaceTableId)));
        this.db.objects.LAYOUT = layouts;
        const layoutNames = new Set();
        for (const layout of layouts) {
            let name = dxfName(layout.layoutName, 'Layout');
            for (let n = 2; layoutNames.has(name.toUpperCase()); n++) name = `${dxfName(layout.layoutName, 'Layout')} (${n})`;
            layoutNames.add(name.toUpperCase());
            layout.layoutName = name;
        }
        const known = new Set(layouts.map((l) => hex(l.handle)));
        // And others from the layout only.
        const byRecord = new Map(layouts.map((l) => [hex(l.paperSpaceTableId), l]));
        for (const record of records) {
            if (!known.has(hex(record.layout)) && byRecord.has(hex(record.handle))) record.layout = byRecord.get(hex(record.handle)).handle;
        }
        const added = [];
        for (const [record, name, tab] of [[model, 'Model', 0], [paper, 'Layout1', 1]]) {
            if (known.has(hex(record.layout))) continue;
            const layout = {
                handle: this.newHandle(),
                ownerHandle: '',
                layoutName: name,
                controlFlag: 1,
                tabOrder: tab,
                minLimit: this.db.header?.[tab ? 'PLIMMIN' : 'LIMMIN'],
                maxLimit: this.db.header?.[tab ? 'PLIMMAX' : 'LIMMAX'] || { x: 12, y: 9 },
                paperSpaceTableId: record.handle
            };
            if (layoutNames.has(name.toUpperCase())) layout.layoutName = `${name} (${layout.handle})`;
            layouts.push(layout);
            record.layout = layout.handle;
            added.push(layout);
        }
        const dictionaries = this.db.objects.DICTIONARY;
        let root = dictionaries.find((d) => hex(d.handle) && !hex(d.ownerHandle));
        if (!root) {
            root = { handle: this.newHandle(), ownerHandle: '', isHardOwner: false, cloningFlag: 1, entries: {} };
            dictionaries.unshift(root);
        }
        root.entries ??= {};
        const byHandle = new Map(dictionaries.map((d) => [hex(d.handle), d]));
        let layoutDictionary = byHandle.get(hex(root.entries.ACAD_LAYOUT));
        if (!layoutDictionary) {
            layoutDictionary = { handle: this.newHandle(), ownerHandle: root.handle, isHardOwner: false, cloningFlag: 1, entries: {} };
            dictionaries.push(layoutDictionary);
            root.entries.ACAD_LAYOUT = layoutDictionary.handle;
        }
        // The dictionary lists every layout under the name the layout has.
        const listed = {};
        for (const layout of layouts) {
            layout.ownerHandle = layoutDictionary.handle;
            listed[layout.layoutName] = layout.handle;
        }
        layoutDictionary.entries = listed;
    }

    // Block names are references: a second block of a name (only in a
    // damaged file) gets a name of its own so that the first stays the one
    // inserts mean.
    uniqueBlockNames() {
        const seen = new Set();
        for (const record of this.blockRecords) {
            const name = dxfName(record.name, '*U');
            let unique = name;
            if (seen.has(unique.toUpperCase())) unique = `${name}$${hex(record.handle) || this.newHandle()}`;
            seen.add(unique.toUpperCase());
            record.name = unique;
        }
    }

    fix(e) {
        return this.inv.fixes.get(hex(e.handle)) || {};
    }

    newHandle() {
        const h = this.nextHandle;
        this.nextHandle += 1n;
        return h.toString(16).toUpperCase();
    }

    collectObjectHandles() {
        const handles = new Set();
        const o = this.db.objects;
        for (const list of [o.DICTIONARY, o.LAYOUT, o.XRECORD, o.IMAGEDEF, o.LAYER_FILTER, this.inv.mlineStyles]) {
            for (const item of list) if (hex(item.handle)) handles.add(hex(item.handle));
        }
        return handles;
    }

    // -- sections -----------------------------------------------------------

    build() {
        const body = new DxfOut();
        const header = this.out;
        this.out = body;
        this.writeClasses();
        this.writeTables();
        this.writeBlocks();
        this.writeEntitiesSection();
        this.writeObjects();
        this.writeThumbnail();
        body.tag(0, 'EOF');
        this.out = header;
        this.writeHeader();
        return [...header.pieces(), ...body.pieces()];
    }

    section(name, fn) {
        this.out.str(0, 'SECTION');
        this.out.str(2, name);
        fn();
        this.out.str(0, 'ENDSEC');
    }

    writeHeader() {
        const out = this.out;
        const h = this.db.header || {};
        this.section('HEADER', () => {
            out.str(9, '$ACADVER');
            out.str(1, 'AC1032');
            out.str(9, '$DWGCODEPAGE');
            out.str(3, 'ANSI_1252');
            for (const [name, code] of Object.entries(HEADER_CODES)) {
                const value = h[name];
                if (value === undefined || value === null) continue;
                if (code === 10) {
                    if (typeof value !== 'object') continue;
                    out.str(9, '$' + name);
                    out.point(10, value, !TWO_D_HEADER_POINTS.has(name));
                    continue;
                }
                if (typeof value === 'object' && !(code === 62 || name.startsWith('DIMCLR'))) continue;
                out.str(9, '$' + name);
                if (code === 62 || name.startsWith('DIMCLR')) out.int(code, colorIndexOf(value, 256));
                else if (name === 'DIMDSEP') out.int(code, decimalSeparator(value));
                else if (code < 10 || (code >= 1000 && code < 1010)) out.str(code, value);
                else if ((code >= 40 && code < 60) || (code >= 140 && code < 150)) out.real(code, value);
                else out.int(code, value);
            }
            out.str(9, '$HANDSEED');
            out.tag(5, this.nextHandle.toString(16).toUpperCase());
        });
    }

    writeClasses() {
        const out = this.out;
        this.section('CLASSES', () => {
            for (const cls of this.db.classes || []) {
                if (!cls || !cls.dxfName) continue;
                out.str(0, 'CLASS');
                out.str(1, cls.dxfName);
                out.str(2, cls.cppName || '');
                out.str(3, cls.appName || '');
                out.int(90, cls.capabilitiesFlag);
                out.int(91, cls.instanceCount);
                out.int(280, cls.wasAProxyFlag ? 1 : 0);
                out.int(281, cls.isAnEntityFlag ? 1 : 0);
            }
        });
    }

    // -- tables -------------------------------------------------------------

    tableHandle(name, entries) {
        const control = this.inv.controls.get(name);
        if (control) return control;
        const owner = entries.map((e) => hex(e.ownerHandle)).find((h) => h);
        return owner || this.newHandle();
    }

    table(name, controlName, entries, writeEntry) {
        const out = this.out;
        const handle = this.tableHandle(controlName, entries);
        this.tableHandles.add(handle);
        out.str(0, 'TABLE');
        out.str(2, name);
        out.tag(5, handle);
        out.tag(330, '0');
        out.str(100, 'AcDbSymbolTable');
        out.int(70, entries.length);
        if (name === 'DIMSTYLE') out.str(100, 'AcDbDimStyleTable');
        const seen = new Set();
        for (const entry of entries) {
            let h = hex(entry.handle);
            if (!h || seen.has(h)) h = this.newHandle();
            seen.add(h);
            this.tableHandles.add(h);
            out.str(0, name);
            out.tag(name === 'DIMSTYLE' ? 105 : 5, h);
            out.tag(330, handle);
            out.str(100, 'AcDbSymbolTableRecord');
            writeEntry(entry, h);
        }
        out.str(0, 'ENDTAB');
    }

    writeTables() {
        const out = this.out;
        const t = this.db.tables;
        this.section('TABLES', () => {
            this.table('VPORT', 'VPORT', t.VPORT.entries, (v) => {
                out.str(100, 'AcDbViewportTableRecord');
                out.str(2, dxfName(v.name, '*Active'));
                out.int(70, int(v.standardFlag) & 0x70);
                out.point(10, v.lowerLeftCorner, false);
                out.point(11, v.upperRightCorner || { x: 1, y: 1 }, false);
                out.point(12, v.center, false);
                out.point(13, v.snapBasePoint, false);
                out.point(14, v.snapSpacing, false);
                out.point(15, v.gridSpacing, false);
                out.point(16, v.viewDirectionFromTarget || { x: 0, y: 0, z: 1 });
                out.point(17, v.viewTarget);
                out.real(40, v.viewHeight);
                out.real(41, v.aspectRatio || 1);
                out.real(42, v.lensLength || 50);
                out.real(43, v.frontClippingPlane);
                out.real(44, v.backClippingPlane);
                out.real(50, deg(v.snapRotationAngle));
                out.real(51, deg(v.viewTwistAngle));
                out.int(72, v.circleSides || 1000);
                out.int(74, v.ucsIconSetting);
                out.int(281, v.renderMode);
                out.point(110, v.ucsOrigin);
                out.point(111, v.ucsXAxis || { x: 1, y: 0, z: 0 });
                out.point(112, v.ucsYAxis || { x: 0, y: 1, z: 0 });
                out.int(79, v.orthographicType);
                out.real(146, v.elevation);
            });
            this.table('LTYPE', 'LTYPE', t.LTYPE.entries, (l) => {
                out.str(100, 'AcDbLinetypeTableRecord');
                out.str(2, dxfName(l.name, 'Continuous'));
                out.int(70, int(l.standardFlag) & 0x70);
                out.str(3, l.description || '');
                out.int(72, 65);
                const pattern = Array.isArray(l.pattern) ? l.pattern : [];
                out.int(73, pattern.length);
                out.real(40, l.totalPatternLength);
                for (const p of pattern) {
                    out.real(49, p.elementLength);
                    // Shapes and texts in a pattern need their style's handle,
                    // which the package does not give: plain dashes only.
                    out.int(74, 0);
                }
            });
            this.table('LAYER', 'LAYER', t.LAYER.entries, (l) => {
                out.str(100, 'AcDbLayerTableRecord');
                out.str(2, dxfName(l.name, '0'));
                // The package's own booleans do not follow the file (its
                // "locked" is set on every layer); the flag word it passes on
                // holds frozen, frozen-in-new and locked as DXF has them.
                out.int(70, int(l.standardFlag) & 0x67);
                const color = Math.abs(colorIndexOf(l.colorIndex, 7)) || 7;
                out.int(62, l.off ? -color : color);
                out.str(6, dxfName(l.lineType, 'Continuous'));
                // Files before 2000 keep no plot flag; their layers all plot.
                if (this.layersHavePlotFlag && (l.plotFlag === 0 || l.plotFlag === false)) out.int(290, 0);
                out.int(370, lineweight(l.lineweight));
            });
            this.table('STYLE', 'STYLE', t.STYLE.entries, (s) => {
                out.str(100, 'AcDbTextStyleTableRecord');
                out.str(2, dxfText(s.name));
                out.int(70, int(s.standardFlag) & 0x75);
                out.real(40, s.fixedTextHeight);
                out.real(41, s.widthFactor || 1);
                out.real(50, deg(s.obliqueAngle));
                out.int(71, s.textGenerationFlag);
                out.real(42, s.lastHeight);
                out.str(3, s.font || '');
                out.str(4, s.bigFont || '');
            });
            this.table('VIEW', 'VIEW', this.inv.views, (v) => {
                out.str(100, 'AcDbViewTableRecord');
                out.str(2, dxfName(v.name, 'View'));
                out.int(70, int(v.flag) & 0x71);
                out.real(40, v.height);
                out.point(10, v.center, false);
                out.real(41, v.width);
                out.point(11, v.direction || { x: 0, y: 0, z: 1 });
                out.point(12, v.target);
                out.real(42, v.lens || 50);
                out.real(43, v.front);
                out.real(44, v.back);
                out.real(50, deg(v.twist));
                out.int(71, v.mode);
                out.int(281, v.renderMode);
            });
            this.table('UCS', 'UCS', this.inv.ucs, (u) => {
                out.str(100, 'AcDbUCSTableRecord');
                out.str(2, dxfName(u.name, 'Ucs'));
                out.int(70, int(u.flag) & 0x70);
                out.point(10, u.origin);
                out.point(11, u.xAxis || { x: 1, y: 0, z: 0 });
                out.point(12, u.yAxis || { x: 0, y: 1, z: 0 });
                out.int(79, 0);
                out.real(146, u.elevation);
            });
            this.table('APPID', 'APPID', this.inv.appids, (a) => {
                out.str(100, 'AcDbRegAppTableRecord');
                out.str(2, dxfName(a.name, 'ACAD'));
                out.int(70, int(a.flag) & 0x70);
            });
            this.table('DIMSTYLE', 'DIMSTYLE', t.DIMSTYLE.entries, (d) => {
                out.str(100, 'AcDbDimStyleTableRecord');
                out.str(2, dxfName(d.name, 'Standard'));
                out.int(70, 0);
                for (const [name, code] of Object.entries(DIMSTYLE_CODES)) {
                    const value = d[name];
                    if (value === undefined || value === null) continue;
                    if (DIMSTYLE_STRINGS.has(name)) out.str(code, value);
                    else if (name === 'DIMDSEP') out.int(code, decimalSeparator(value));
                    else if (name.startsWith('DIMCLR')) out.int(code, colorIndexOf(value, 0));
                    else if (DIMSTYLE_REALS.has(code)) out.real(code, value);
                    else if (typeof value !== 'object') out.int(code, value);
                }
                const textStyle = this.resolveStyleHandle(d.DIMTXSTY);
                if (textStyle) out.tag(340, textStyle);
            });
            this.table('BLOCK_RECORD', 'BLOCK', this.blockRecords, (b) => {
                out.str(100, 'AcDbBlockTableRecord');
                out.str(2, dxfName(b.name, '*U'));
                const layout = hex(b.layout);
                if (layout && this.layoutNameByHandle.has(layout)) out.tag(340, layout);
                out.int(70, b.insertionUnits);
                out.int(280, b.explodability);
                out.int(281, b.scalability);
            });
        });
    }

    resolveStyleHandle(value) {
        if (typeof value === 'string') return this.styleHandles.get(value.toUpperCase()) || '';
        const h = hex(value);
        return h && [...this.styleHandles.values()].includes(h) ? h : '';
    }

    // -- blocks and entities --------------------------------------------------

    layoutBlockKind(record) {
        const name = String(record.name || '').toUpperCase();
        if (name === '*MODEL_SPACE') return 'model';
        if (name === '*PAPER_SPACE') return 'paper';
        if (name.startsWith('*PAPER_SPACE')) return 'paper-other';
        return '';
    }

    writeBlocks() {
        const out = this.out;
        this.section('BLOCKS', () => {
            for (const record of this.blockRecords) {
                const kind = this.layoutBlockKind(record);
                const brec = hex(record.handle);
                const name = dxfName(record.name, '*U');
                out.str(0, 'BLOCK');
                out.tag(5, this.newHandle());
                out.tag(330, brec);
                out.str(100, 'AcDbEntity');
                if (kind === 'paper' || kind === 'paper-other') out.int(67, 1);
                out.str(8, '0');
                out.str(100, 'AcDbBlockBegin');
                out.str(2, name);
                let flags = int(record.flags) & 0x1e;
                if (name.startsWith('*') && kind === '') flags |= 1;
                out.int(70, flags);
                out.point(10, record.basePoint);
                out.str(3, name);
                out.str(1, '');
                if (kind !== 'model' && kind !== 'paper') {
                    this.writeEntityList(record, kind === 'paper-other');
                }
                out.str(0, 'ENDBLK');
                out.tag(5, this.newHandle());
                out.tag(330, brec);
                out.str(100, 'AcDbEntity');
                if (kind === 'paper' || kind === 'paper-other') out.int(67, 1);
                out.str(8, '0');
                out.str(100, 'AcDbBlockEnd');
            }
        });
    }

    writeEntitiesSection() {
        this.section('ENTITIES', () => {
            for (const record of this.blockRecords) {
                const kind = this.layoutBlockKind(record);
                if (kind === 'model' || kind === 'paper') this.writeEntityList(record, kind === 'paper');
            }
        });
    }

    writeEntityList(record, paperSpace) {
        const brec = hex(record.handle);
        // Top-level entities are those of a block that a layout shows.
        const layoutName = this.layoutNameByRecord.get(brec);
        const topLevel = layoutName !== undefined;
        for (const entity of record.entities || []) {
            const type = this.writeEntity(entity, brec, paperSpace);
            if (!type || !topLevel) continue;
            this.counts[type] = (this.counts[type] || 0) + 1;
            {
                const perLayout = (this.layoutCounts[layoutName] ??= {});
                perLayout[type] = (perLayout[type] || 0) + 1;
            }
        }
    }

    // Returns the DXF type written, or '' when the entity was not written.
    writeEntity(e, owner, paperSpace) {
        const writer = ENTITY_WRITERS[e.type];
        const handle = hex(e.handle);
        if (!handle || this.written.has(handle)) return '';
        const mark = this.out.mark();
        // Only a damaged file gives an entity the handle of a table record;
        // the entity then gets a handle of its own.
        const entity = this.tableHandles.has(handle) ? { ...e, handle: this.newHandle() } : e;
        if (writer && e.type !== 'PROXY') {
            const dxfType = writer.dxfType ?? e.type;
            try {
                this.writeCommon(dxfType, entity, hex(entity.handle), owner, paperSpace);
                writer.write(this, entity, owner, paperSpace);
                this.written.add(handle);
                return dxfType;
            } catch {
                // A record the package gave in a shape we cannot use is never
                // half written: it becomes a proxy below.
                this.out.rollback(mark);
            }
        }
        try {
            this.writeCommon('ACAD_PROXY_ENTITY', entity, hex(entity.handle), owner, paperSpace);
            writeProxyBody(this.out, this.inv.graphics.get(handle));
        } catch {
            this.out.rollback(mark);
            return '';
        }
        const kind = e.type === 'PROXY' ? e.originalType : (this.inv.entities.get(handle) ?? e.type);
        this.proxies[kind] = (this.proxies[kind] || 0) + 1;
        if (this.inv.graphics.has(handle)) this.proxyGraphics[kind] = (this.proxyGraphics[kind] || 0) + 1;
        this.written.add(handle);
        return 'ACAD_PROXY_ENTITY';
    }

    writeCommon(dxfType, e, handle, owner, paperSpace, subclass = 'AcDbEntity') {
        const out = this.out;
        out.str(0, dxfType);
        out.tag(5, handle);
        const xdict = hex(e.ownerDictionaryHardId);
        if (xdict && this.objectHandles.has(xdict)) {
            out.str(102, '{ACAD_XDICTIONARY');
            out.tag(360, xdict);
            out.str(102, '}');
        }
        out.tag(330, owner);
        out.str(100, subclass);
        if (paperSpace) out.int(67, 1);
        out.str(8, dxfName(e.layer, '0'));
        if (e.lineType && !/^bylayer$/i.test(e.lineType)) out.str(6, dxfName(e.lineType, 'ByLayer'));
        const color = int(e.colorIndex, 256);
        if (color >= 0 && color <= 257 && color !== 256) out.int(62, color);
        if (typeof e.color === 'number' && e.color >= 0 && e.color <= 0xffffff && e.color !== 0) out.int(420, e.color);
        const lw = lineweight(e.lineweight);
        if (lw !== -1) out.int(370, lw);
        if (e.lineTypeScale !== undefined && num(e.lineTypeScale, 1) !== 1) out.real(48, e.lineTypeScale);
        if (e.isVisible === false) out.int(60, 1);
        if (dxfType !== 'ACAD_PROXY_ENTITY') writeGraphics(out, this.inv.graphics.get(handle));
    }

    // Extended data as the package decodes it is damaged in every sample
    // tried (item codes that do not exist, strings and numbers taken apart,
    // application names split byte-wise): it is left out and counted, rather
    // than handed on as if it were the drawing's.
    writeXData(e) {
        if (Array.isArray(e.xdata)) this.unwrittenXData += e.xdata.length;
    }

    // -- objects ------------------------------------------------------------

    // Objects owned by something that is not written (extension
    // dictionaries of objects the package does not convert, and what hangs
    // below them) are left out, so that no owner handle dangles.
    pruneOrphanObjects() {
        const o = this.db.objects;
        const all = [o.DICTIONARY, o.LAYOUT, o.XRECORD, o.IMAGEDEF, o.LAYER_FILTER, this.inv.mlineStyles].flat();
        const owners = new Map(all.map((item) => [hex(item.handle), hex(item.ownerHandle)]));
        // An object whose handle an entity or a table record already has is
        // dropped too (a damaged file); handles stay unique.
        const keep = new Set([...owners.keys()].filter((h) => h && !this.written.has(h) && !this.tableHandles.has(h)));
        const present = (h) => this.written.has(h) || this.tableHandles.has(h) || keep.has(h);
        for (let changed = true; changed; ) {
            changed = false;
            for (const h of keep) {
                const owner = owners.get(h);
                if (owner && !present(owner)) {
                    keep.delete(h);
                    changed = true;
                }
            }
        }
        this.objectHandles = keep;
    }

    writeObjects() {
        const out = this.out;
        const o = this.db.objects;
        this.pruneOrphanObjects();
        const dictionaries = [...o.DICTIONARY];
        // The root dictionary must come first; it is the one no other owns.
        const rootIndex = dictionaries.findIndex((d) => hex(d.handle) && !hex(d.ownerHandle));
        if (rootIndex > 0) dictionaries.unshift(...dictionaries.splice(rootIndex, 1));
        this.section('OBJECTS', () => {
            for (const d of dictionaries) {
                const h = hex(d.handle);
                if (!h || this.writtenObjects.has(h) || !this.objectHandles.has(h)) continue;
                this.writtenObjects.add(h);
                out.str(0, 'DICTIONARY');
                out.tag(5, h);
                out.tag(330, hex(d.ownerHandle) || '0');
                out.str(100, 'AcDbDictionary');
                if (d.isHardOwner) out.int(280, 1);
                out.int(281, d.cloningFlag ?? 1);
                for (const [rawKey, target] of Object.entries(d.entries || {})) {
                    const th = hex(target);
                    if (!th || !this.objectHandles.has(th)) continue;
                    out.str(3, rawKey);
                    out.tag(d.isHardOwner ? 360 : 350, th);
                }
            }
            for (const l of o.LAYOUT) this.writeLayout(l);
            for (const x of o.XRECORD) this.writeXRecord(x);
            for (const i of o.IMAGEDEF) this.writeImageDef(i);
            for (const f of o.LAYER_FILTER) this.writeLayerFilter(f);
            for (const m of this.inv.mlineStyles) this.writeMlineStyle(m);
        });
    }

    objectStart(type, item) {
        const h = hex(item.handle);
        if (!h || this.writtenObjects.has(h) || !this.objectHandles.has(h)) return false;
        this.writtenObjects.add(h);
        this.out.str(0, type);
        this.out.tag(5, h);
        this.out.tag(330, hex(item.ownerHandle) || '0');
        return true;
    }

    writeLayout(l) {
        const out = this.out;
        if (!this.objectStart('LAYOUT', l)) return;
        out.str(100, 'AcDbPlotSettings');
        out.str(1, '');
        out.int(70, 0);
        out.str(100, 'AcDbLayout');
        out.str(1, dxfName(l.layoutName, 'Layout'));
        out.int(70, l.controlFlag);
        out.int(71, l.tabOrder);
        out.point(10, l.minLimit, false);
        out.point(11, l.maxLimit, false);
        out.point(12, l.insertionPoint);
        out.point(14, l.minExtent);
        out.point(15, l.maxExtent);
        out.real(146, l.elevation);
        out.point(13, l.ucsOrigin);
        out.point(16, l.ucsXAxis || { x: 1, y: 0, z: 0 });
        out.point(17, l.ucsYAxis || { x: 0, y: 1, z: 0 });
        out.int(76, l.orthographicType);
        const brec = hex(l.paperSpaceTableId);
        if (brec) out.tag(330, brec);
    }

    writeXRecord(x) {
        const out = this.out;
        const mark = out.mark();
        if (!this.objectStart('XRECORD', x)) return;
        out.str(100, 'AcDbXrecord');
        out.int(280, x.cloning ?? 1);
        for (const group of x.data || []) {
            const code = int(group && group.code, -1);
            const value = group ? group.value : undefined;
            if (code < 0 || code > 1071) continue;
            if (value && typeof value === 'object' && 'x' in value) {
                if ((code >= 10 && code < 20) || (code >= 110 && code < 120) || (code >= 1010 && code < 1020)) out.point(code, value);
                continue;
            }
            if ((code >= 310 && code < 320) || code === 1004) {
                out.tag(code, binaryHex(value));
                continue;
            }
            if (typeof value === 'object' && value !== null) continue;
            if (isHandleCode(code)) out.tag(code, hex(value) || '0');
            else if (isRealCode(code)) out.real(code, value);
            else if (isIntCode(code)) out.int(code, value);
            else out.str(code, value);
        }
        if (!out.wroteSince(mark)) this.writtenObjects.delete(hex(x.handle));
    }

    writeImageDef(i) {
        const out = this.out;
        if (!this.objectStart('IMAGEDEF', i)) return;
        out.str(100, 'AcDbRasterImageDef');
        out.int(90, 0);
        out.str(1, i.fileName || '');
        out.point(10, i.size, false);
        out.point(11, i.sizeOfOnePixel, false);
        out.int(280, i.isLoaded);
        out.int(281, i.resolutionUnits);
    }

    writeLayerFilter(f) {
        const out = this.out;
        if (!this.objectStart('LAYER_FILTER', f)) return;
        out.str(100, 'AcDbFilter');
        out.str(100, 'AcDbLayerFilter');
        for (const name of f.layerNames || []) out.str(8, name);
    }

    writeMlineStyle(m) {
        const out = this.out;
        if (!this.objectStart('MLINESTYLE', m)) return;
        out.str(100, 'AcDbMlineStyle');
        out.str(2, dxfName(m.name, 'Standard'));
        out.int(70, m.flag);
        out.str(3, m.description || '');
        out.int(62, m.fillColor);
        out.real(51, deg(m.startAngle));
        out.real(52, deg(m.endAngle));
        out.int(71, m.lines.length);
        for (const line of m.lines) {
            out.real(49, line.offset);
            out.int(62, line.color);
            out.str(6, 'BYLAYER');
        }
    }

    writeThumbnail() {
        const thumb = this.thumbnail;
        if (!thumb || !thumb.data || thumb.data.length === 0) return;
        // DXF holds a device-independent bitmap only; newer drawings keep a PNG.
        const bytes = thumb.type === 2 ? Buffer.from(thumb.data) : thumb.type === 6 ? pngToDib(Buffer.from(thumb.data)) : null;
        if (!bytes) return;
        this.thumbnailWritten = true;
        const out = this.out;
        this.section('THUMBNAILIMAGE', () => {
            out.int(90, bytes.length);
            for (let i = 0; i < bytes.length; i += 127) out.tag(310, bytes.subarray(i, i + 127).toString('hex').toUpperCase());
        });
    }

    // -- what was left out -----------------------------------------------------

    tallyUnwritten() {
        for (const [handle, kind] of this.inv.entities) {
            if (!this.written.has(handle)) this.unwritten[kind] = (this.unwritten[kind] || 0) + 1;
        }
        const objects = {};
        for (const [handle, kind] of this.inv.objects) {
            if (!this.writtenObjects.has(handle)) objects[kind] = (objects[kind] || 0) + 1;
        }
        return objects;
    }
}

// A PNG preview as the device-independent bitmap a DXF file holds: 8-bit
// PNGs without interlacing (what drawings carry), palette and grey images as
// 8-bit indexed bitmaps, colour ones as 24-bit with alpha laid over white.
// Anything else, or a damaged PNG, gives null and the drawing goes without.
function pngToDib(png) {
    try {
        if (png.length < 33 || png.subarray(0, 8).toString('hex') !== '89504e470d0a1a0a') return null;
        let header = null;
        let palette = Buffer.alloc(0);
        const data = [];
        for (let pos = 8; pos + 12 <= png.length; ) {
            const length = png.readUInt32BE(pos);
            if (length > png.length - pos - 12) return null;
            const type = png.toString('latin1', pos + 4, pos + 8);
            const body = png.subarray(pos + 8, pos + 8 + length);
            if (type === 'IHDR' && length >= 13) {
                header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], color: body[9], interlace: body[12] };
            } else if (type === 'PLTE') {
                palette = body;
            } else if (type === 'IDAT') {
                data.push(body);
            } else if (type === 'IEND') {
                break;
            }
            pos += 12 + length;
        }
        const channels = header && { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[header.color];
        if (!channels || header.depth !== 8 || header.interlace !== 0) return null;
        const { width, height } = header;
        if (width < 1 || height < 1 || width > 4096 || height > 4096) return null;
        const stride = width * channels;
        const raw = zlib.inflateSync(Buffer.concat(data), { maxOutputLength: (stride + 1) * height });
        if (raw.length < (stride + 1) * height) return null;
        const pixels = Buffer.alloc(stride * height);
        for (let y = 0; y < height; y++) {
            const filter = raw[y * (stride + 1)];
            const src = y * (stride + 1) + 1;
            const dst = y * stride;
            for (let x = 0; x < stride; x++) {
                const a = x >= channels ? pixels[dst + x - channels] : 0;
                const b = y > 0 ? pixels[dst - stride + x] : 0;
                const c = x >= channels && y > 0 ? pixels[dst - stride + x - channels] : 0;
                let v = raw[src + x];
                if (filter === 1) v += a;
                else if (filter === 2) v += b;
                else if (filter === 3) v += (a + b) >> 1;
                else if (filter === 4) {
                    const p = a + b - c;
                    const pa = Math.abs(p - a);
                    const pb = Math.abs(p - b);
                    const pc = Math.abs(p - c);
                    v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                } else if (filter !== 0) return null;
                pixels[dst + x] = v & 255;
            }
        }
        const indexed = header.color === 0 || header.color === 3;
        const bpp = indexed ? 8 : 24;
        const rowBytes = ((width * bpp) / 8 + 3) & ~3;
        const colors = indexed ? 256 : 0;
        const dib = Buffer.alloc(40 + colors * 4 + rowBytes * height);
        dib.writeUInt32LE(40, 0);
        dib.writeInt32LE(width, 4);
        dib.writeInt32LE(height, 8);
        dib.writeUInt16LE(1, 12);
        dib.writeUInt16LE(bpp, 14);
        dib.writeUInt32LE(rowBytes * height, 20);
        dib.writeInt32LE(2835, 24);
        dib.writeInt32LE(2835, 28);
        dib.writeUInt32LE(colors, 32);
        for (let i = 0; i < colors; i++) {
            const grey = header.color === 0;
            const rgb = grey ? [i, i, i] : i * 3 + 2 < palette.length ? [palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]] : [0, 0, 0];
            dib[40 + i * 4] = rgb[2];
            dib[41 + i * 4] = rgb[1];
            dib[42 + i * 4] = rgb[0];
        }
        const base = 40 + colors * 4;
        for (let y = 0; y < height; y++) {
            const row = base + (height - 1 - y) * rowBytes; // bottom-up
            for (let x = 0; x < width; x++) {
                const p = y * stride + x * channels;
                if (indexed) {
                    dib[row + x] = pixels[p];
                    continue;
                }
                const grey = channels <= 2;
                const r = pixels[p];
                const g = grey ? r : pixels[p + 1];
                const bl = grey ? r : pixels[p + 2];
                const alpha = channels === 2 ? pixels[p + 1] : channels === 4 ? pixels[p + 3] : 255;
                const over = (v) => Math.round((v * alpha + 255 * (255 - alpha)) / 255);
                dib[row + x * 3] = over(bl);
                dib[row + x * 3 + 1] = over(g);
                dib[row + x * 3 + 2] = over(r);
            }
        }
        return dib;
    } catch {
        return null;
    }
}

// Binary groups are hex digits, 127 bytes at most per line.
function binaryHex(value) {
    let bytes;
    if (value instanceof Uint8Array) bytes = value;
    else if (value instanceof ArrayBuffer) bytes = new Uint8Array(value);
    else if (Array.isArray(value)) bytes = Uint8Array.from(value.map((b) => int(b) & 0xff));
    else if (typeof value === 'string' && /^([0-9A-Fa-f]{2})*$/.test(value)) return value.toUpperCase().slice(0, 254);
    else bytes = Buffer.from(String(value ?? ''), 'utf8');
    return Buffer.from(bytes.subarray(0, 127)).toString('hex').toUpperCase();
}

function isHandleCode(code) {
    return code === 5 || code === 105 || (code >= 320 && code < 370) || (code >= 390 && code < 400) || (code >= 480 && code < 482) || code === 1005;
}
function isRealCode(code) {
    return (code >= 10 && code < 60) || (code >= 110 && code < 150) || (code >= 210 && code < 240) || (code >= 460 && code < 470) || (code >= 1010 && code < 1060);
}
function isIntCode(code) {
    return (code >= 60 && code < 100) || (code >= 160 && code < 180) || (code >= 170 && code < 180) || (code >= 270 && code < 300) ||
        (code >= 370 && code < 390) || (code >= 400 && code < 410) || (code >= 420 && code < 430) || (code >= 440 && code < 460) ||
        (code >= 1060 && code < 1072);
}

// ---------------------------------------------------------------------------
// Entities, one writer per type the package converts

// The proxy of an entity that cannot be written as itself: its drawn form where
// the file keeps one, and no data, so that readers keep its place, layer and
// owner, know it is there and draw what the file shows of it.
function writeProxyBody(out, graphics) {
    out.str(100, 'AcDbProxyEntity');
    out.int(90, 498);
    out.int(91, 499);
    if (graphics) writeGraphics(out, graphics);
    else out.int(92, 0);
    out.int(93, 0);
    out.int(94, 0);
    out.int(95, 0);
    out.int(70, 0);
}

// Graphics as DXF 2013 and later hold them: their size in bytes (group 160,
// where older versions have 92), then at most 127 bytes a line.
function writeGraphics(out, bytes) {
    if (!bytes || !bytes.length) return;
    out.int(160, bytes.length);
    for (let i = 0; i < bytes.length; i += 127) out.tag(310, bytes.subarray(i, i + 127).toString('hex').toUpperCase());
}

function writeTextBody(w, t, subclassAfter, fix = {}, text = t.text) {
    const out = w.out;
    const z = num(fix.elevation, num(t.startPoint && t.startPoint.z));
    out.str(100, 'AcDbText');
    out.real(39, t.thickness);
    out.point2(10, t.startPoint, z);
    out.real(40, t.textHeight);
    out.str(1, text);
    out.real(50, deg(t.rotation));
    out.real(41, t.xScale || 1);
    out.real(51, deg(t.obliqueAngle));
    out.str(7, dxfName(t.styleName, 'Standard'));
    out.int(71, t.generationFlag);
    out.int(72, t.halign);
    if (int(t.halign) !== 0 || int(t.valign) !== 0) out.point2(11, t.endPoint, z);
    out.extrusion(t.extrusionDirection);
    if (subclassAfter) {
        out.str(100, subclassAfter);
    }
}

function writeMTextBody(out, text) {
    const value = dxfText(text);
    let i = 0;
    while (value.length - i > 250) {
        out.tag(3, value.slice(i, i + 250));
        i += 250;
    }
    out.tag(1, value.slice(i));
}

// An arc files the circle's part first.
function writeCircleFields(out, e) {
    out.str(100, 'AcDbCircle');
    if (num(e.thickness)) out.real(39, e.thickness);
    out.point(10, e.center);
    out.real(40, e.radius);
    out.extrusion(e.extrusionDirection);
}

const VERTEX_SUBCLASS = { POLYLINE2D: 'AcDb2dVertex', POLYLINE3D: 'AcDb3dPolylineVertex' };

const ENTITY_WRITERS = {
    LINE: {
        write(w, e) {
            const out = w.out;
            out.str(100, 'AcDbLine');
            if (num(e.thickness)) out.real(39, e.thickness);
            out.point(10, e.startPoint);
            out.point(11, e.endPoint);
            out.extrusion(e.extrusionDirection);
            w.writeXData(e);
        }
    },
    POINT: {
        write(w, e) {
            const out = w.out;
            out.str(100, 'AcDbPoint');
            out.point(10, e.position);
            if (num(e.thickness)) out.real(39, e.thickness);
            out.extrusion(e.extrusionDirection);
            if (num(e.angle)) out.real(50, deg(e.angle));
            w.writeXData(e);
        }
    },
    CIRCLE: {
        write(w, e) {
            writeCircleFields(w.out, e);
            w.writeXData(e);
        }
    },
    ARC: {
        write(w, e) {
            const out = w.out;
            writeCircleFields(out, e);
            out.str(100, 'AcDbArc');
            out.real(50, deg(e.startAngle));
            out.real(51, deg(e.endAngle));
            w.writeXData(e);
        }
    },
    ELLIPSE: {
        write(w, e) {
            const out = w.out;
            out.str(100, 'AcDbEllipse');
            out.point(10, e.center);
            out.point(11, e.majorAxisEndPoint);
            out.extrusion(e.extrusionDirection);
            out.real(40, e.axisRatio);
            out.real(41, e.startAngle);
            out.real(42, e.endAngle);
            w.writeXData(e);
        }
    },
    MLINE: {
        write(w, e) {
            const out = w.out;
            const style = w.inv.mlineStyles.find((m) => m.handle === w.fix(e).styleHandle);
            const vertices = Array.isArray(e.vertices) ? e.vertices : [];
            // Without its style a multiline has no element lines to draw.
            if (!style || !w.objectHandles.has(style.handle) || !vertices.length) throw new Error('multiline without its style');
            out.str(100, 'AcDbMline');
            out.str(2, dxfName(style.name, 'Standard'));
            out.tag(340, style.handle);
            out.real(40, e.scale ?? 1);
            out.int(70, e.justification);
            out.int(71, e.flags);
            out.int(72, vertices.length);
            out.int(73, style.lines.length);
            out.point(10, e.startPoint);
            out.point(210, e.extrusionDirection || { x: 0, y: 0, z: 1 });
            for (const v of vertices) {
                const lines = Array.isArray(v.lines) ? v.lines : [];
                if (lines.length !== style.lines.length) throw new Error('multiline vertex does not match its style');
                out.point(11, v.vertex);
                out.point(12, v.vertexDirection);
                out.point(13, v.miterDirection);
                for (const line of lines) {
                    const segments = Array.isArray(line.segmentParams) ? line.segmentParams : [];
                    const fills = Array.isArray(line.areaFillParams) ? line.areaFillParams : [];
                    out.int(74, segments.length);
                    for (const p of segments) out.real(41, p);
                    out.int(75, fills.length);
                    for (const p of fills) out.real(42, p);
                }
            }
            w.writeXData(e);
        }
    },
    HELIX: {
        write(w, e) {
            ENTITY_WRITERS.SPLINE.write(w, e, false);
            const out = w.out;
            out.str(100, 'AcDbHelix');
            out.int(90, e.majorVersion);
            out.int(91, e.maintenanceVersion);
            out.point(10, e.axisBase);
            out.point(11, e.start);
            out.point(12, e.axis || { x: 0, y: 0, z: 1 });
            out.real(40, e.radius);
            out.real(41, e.turns);
            out.real(42, e.turnHeight);
            out.int(290, e.handedness);
            out.int(280, e.constraint);
            w.writeXData(e);
        }
    },
    SPLINE: {
        write(w, e, withXData = true) {
            const out = w.out;
            const knots = Array.isArray(e.knots) ? e.knots : [];
            const control = Array.isArray(e.controlPoints) ? e.controlPoints : [];
            const fit = Array.isArray(e.fitPoints) ? e.fitPoints : [];
            const weights = Array.isArray(e.weights) && e.weights.length === control.length ? e.weights : [];
            out.str(100, 'AcDbSpline');
            if (e.normal) out.point(210, e.normal);
            const flag = int(w.fix(e).flag ?? e.flag);
            out.int(70, weights.length ? flag | 4 : flag & ~4);
            out.int(71, e.degree);
            out.int(72, knots.length);
            out.int(73, control.length);
            out.int(74, fit.length);
            out.real(42, e.knotTolerance ?? 1e-10);
            out.real(43, e.controlTolerance ?? 1e-10);
            out.real(44, e.fitTolerance ?? 1e-10);
            if (e.startTangent && fit.length) out.point(12, e.startTangent);
            if (e.endTangent && fit.length) out.point(13, e.endTangent);
            for (const k of knots) out.real(40, k);
            for (const wgt of weights) out.real(41, wgt);
            for (const p of control) out.point(10, p);
            for (const p of fit) out.point(11, p);
            if (withXData) w.writeXData(e);
        }
    },
    TEXT: {
        write(w, e) {
            writeTextBody(w, e, 'AcDbText', w.fix(e));
            w.out.int(73, e.valign);
            w.writeXData(e);
        }
    },
    MTEXT: {
        write(w, e) {
            const out = w.out;
            out.str(100, 'AcDbMText');
            out.point(10, e.insertionPoint);
            out.real(40, e.textHeight);
            out.real(41, e.rectWidth);
            if (e.rectHeight !== undefined) out.real(46, e.rectHeight);
            out.int(71, e.attachmentPoint || 1);
            out.int(72, e.drawingDirection || 1);
            writeMTextBody(out, e.text);
            out.str(7, dxfName(e.styleName, 'Standard'));
            out.extrusion(e.extrusionDirection);
            if (e.direction) out.point(11, e.direction);
            out.int(73, e.lineSpacingStyle || 1);
            out.real(44, e.lineSpacing || 1);
            w.writeXData(e);
        }
    },
    ATTDEF: {
        write(w, e) {
            const out = w.out;
            const t = e.text || {};
            const fix = w.fix(e);
            writeTextBody(w, t, 'AcDbAttributeDefinition', fix, fix.defaultValue ?? t.text);
            out.int(280, 0);
            out.str(3, e.prompt || '');
            out.str(2, dxfName(e.tag, 'TAG'));
            out.int(70, e.flags);
            out.int(73, e.fieldLength);
            out.int(74, t.valign);
            out.int(280, e.lockPositionFlag ? 1 : 0);
            w.writeXData(e);
        }
    },
    INSERT: {
        write(w, e, owner, paperSpace) {
            const out = w.out;
            const attribs = Array.isArray(e.attribs) ? e.attribs : [];
            const block = dxfName(e.name, '');
            // A reference to a block that is not there would make the whole
            // file unreadable; such an insert is counted as not written.
            if (!block || !w.blockNames.has(block.toUpperCase())) throw new Error('insert of an unknown block');
            out.str(100, 'AcDbBlockReference');
            if (attribs.length) out.int(66, 1);
            out.str(2, block);
            out.point(10, e.insertionPoint);
            out.real(41, e.xScale ?? 1);
            out.real(42, e.yScale ?? 1);
            out.real(43, e.zScale ?? 1);
            out.real(50, deg(e.rotation));
            if (int(e.columnCount) > 1) out.int(70, e.columnCount);
            if (int(e.rowCount) > 1) out.int(71, e.rowCount);
            if (num(e.columnSpacing)) out.real(44, e.columnSpacing);
            if (num(e.rowSpacing)) out.real(45, e.rowSpacing);
            out.extrusion(e.extrusionDirection);
            w.writeXData(e);
            if (!attribs.length) return;
            const insertHandle = hex(e.handle);
            for (const a of attribs) {
                const h = hex(a.handle);
                if (!h || w.written.has(h)) throw new Error('attribute without a handle');
                w.writeCommon('ATTRIB', a, h, insertHandle, paperSpace);
                const t = a.text || {};
                writeTextBody(w, t, 'AcDbAttribute', w.fix(a));
                out.int(280, 0);
                out.str(2, dxfName(a.tag, 'TAG'));
                out.int(70, a.flags);
                out.int(73, a.fieldLength);
                out.int(74, t.valign);
                out.int(280, a.lockPositionFlag ? 1 : 0);
                w.written.add(h);
            }
            w.writeCommon('SEQEND', { layer: e.layer }, w.newHandle(), insertHandle, paperSpace);
        }
    },
    POLYFACE: { dxfType: 'POLYLINE', write: (w, e, owner, ps) => writeMesh(w, e, ps) },
    POLYMESH: { dxfType: 'POLYLINE', write: (w, e, owner, ps) => writeMesh(w, e, ps) },
    POLYLINE2D: { dxfType: 'POLYLINE', write: (w, e, owner, ps) => writePolyline(w, e, ps) },
    POLYLINE3D: { dxfType: 'POLYLINE', write: (w, e, owner, ps) => writePolyline(w, e, ps) },
    LWPOLYLINE: {
        write(w, e) {
            const out = w.out;
            const vertices = Array.isArray(e.vertices) ? e.vertices : [];
            out.str(100, 'AcDbPolyline');
            out.int(90, vertices.length);
            // The DWG keeps "closed" in bit 512 and "linetype generation" in 256.
            out.int(70, (int(e.flag) & 512 ? 1 : 0) | (int(e.flag) & 256 ? 128 : 0));
            if (e.constantWidth !== undefined) out.real(43, e.constantWidth);
            if (num(e.elevation)) out.real(38, e.elevation);
            if (num(e.thickness)) out.real(39, e.thickness);
            for (const v of vertices) {
                out.point(10, v, false);
                if (num(v.startWidth)) out.real(40, v.startWidth);
                if (num(v.endWidth)) out.real(41, v.endWidth);
                if (num(v.bulge)) out.real(42, v.bulge);
            }
            out.extrusion(e.extrusionDirection);
            w.writeXData(e);
        }
    },
    HATCH: { write: writeHatch },
    SOLID: { write: writeSolidOrTrace },
    TRACE: { write: writeSolidOrTrace },
    '3DFACE': {
        write(w, e) {
            const out = w.out;
            out.str(100, 'AcDbFace');
            out.point(10, e.corner1);
            out.point(11, e.corner2);
            out.point(12, e.corner3);
            out.point(13, e.corner4 || e.corner3);
            out.int(70, e.flag);
            w.writeXData(e);
        }
    },
    LEADER: {
        write(w, e) {
            const out = w.out;
            const vertices = Array.isArray(e.vertices) ? e.vertices : [];
            if (vertices.length < 2) throw new Error('leader with fewer than two vertices');
            out.str(100, 'AcDbLeader');
            out.str(3, dxfName(e.styleName, 'Standard'));
            const arrowhead = w.fix(e).arrowheadOn ?? e.isArrowheadEnabled;
            out.int(71, arrowhead ? 1 : 0);
            out.int(72, e.isSpline ? 1 : 0);
            out.int(73, e.leaderCreationFlag);
            out.int(74, e.isHooklineSameDirection ? 1 : 0);
            out.int(75, e.isHooklineExists ? 1 : 0);
            if (e.textHeight !== undefined) out.real(40, e.textHeight);
            if (e.textWidth !== undefined) out.real(41, e.textWidth);
            out.int(76, vertices.length);
            for (const v of vertices) out.point(10, v);
            if (e.normal) out.point(210, e.normal);
            if (e.horizontalDirection) out.point(211, e.horizontalDirection);
            if (e.offsetFromBlock) out.point(212, e.offsetFromBlock);
            if (e.offsetFromAnnotation) out.point(213, e.offsetFromAnnotation);
            w.writeXData(e);
        }
    },
    RAY: {
        write(w, e) {
            w.out.str(100, 'AcDbRay');
            w.out.point(10, e.firstPoint);
            w.out.point(11, e.unitDirection);
            w.writeXData(e);
        }
    },
    XLINE: {
        write(w, e) {
            w.out.str(100, 'AcDbXline');
            w.out.point(10, e.firstPoint);
            w.out.point(11, e.unitDirection);
            w.writeXData(e);
        }
    },
    VIEWPORT: { write: writeViewport },
    DIMENSION: { write: writeDimension },
    WIPEOUT: { write: (w, e) => writeImageLike(w, e, 'AcDbWipeout') },
    IMAGE: { write: (w, e) => writeImageLike(w, e, 'AcDbRasterImage') },
    TOLERANCE: {
        write(w, e) {
            const out = w.out;
            out.str(100, 'AcDbFcf');
            out.str(3, dxfName(e.styleName || e.dimensionStyleName, 'Standard'));
            out.point(10, e.insertionPoint);
            out.str(1, e.text || '');
            out.extrusion(e.extrusionDirection);
            if (e.xAxisDirection) out.point(11, e.xAxisDirection);
            w.writeXData(e);
        }
    },
    SHAPE: {
        write(w, e) {
            const out = w.out;
            out.str(100, 'AcDbShape');
            if (num(e.thickness)) out.real(39, e.thickness);
            out.point(10, e.insertionPoint);
            out.real(40, e.size);
            out.str(2, e.name || '');
            out.real(50, deg(e.rotation));
            out.real(41, e.xScale || 1);
            out.real(51, deg(e.obliqueAngle));
            out.extrusion(e.extrusionDirection);
        }
    }
};

function writeSolidOrTrace(w, e) {
    const out = w.out;
    const z = w.fix(e).elevation;
    const corner = (c) => (z === undefined ? c : { ...pt(c), z: num(z) });
    out.str(100, 'AcDbTrace');
    out.point(10, corner(e.corner1));
    out.point(11, corner(e.corner2));
    out.point(12, corner(e.corner3));
    out.point(13, corner(e.corner4 || e.corner3));
    if (num(e.thickness)) out.real(39, e.thickness);
    out.extrusion(e.extrusionDirection);
    w.writeXData(e);
}

function writePolyline(w, e, paperSpace) {
    const out = w.out;
    const flag = int(e.flag);
    const is3d = e.type === 'POLYLINE3D' || (flag & 8) !== 0;
    const raw = w.inv.vertices.get(hex(e.handle));
    const vertices = raw && raw.length ? raw : Array.isArray(e.vertices) ? e.vertices : [];
    out.str(100, is3d ? 'AcDb3dPolyline' : 'AcDb2dPolyline');
    out.int(66, 1);
    out.point(10, { x: 0, y: 0, z: is3d ? 0 : num(e.elevation) });
    if (num(e.thickness)) out.real(39, e.thickness);
    // Mesh bits on a plain polyline would make it a mesh without mesh data.
    out.int(70, is3d ? (flag & ~0x50) | 8 : flag & ~0x58);
    if (num(e.startWidth)) out.real(40, e.startWidth);
    if (num(e.endWidth)) out.real(41, e.endWidth);
    if (int(e.smoothType)) out.int(75, e.smoothType);
    out.extrusion(e.extrusionDirection);
    w.writeXData(e);
    const polyHandle = hex(e.handle);
    const layer = e.layer;
    for (const v of vertices) {
        let h = hex(v.handle);
        if (!h || w.written.has(h)) h = w.newHandle();
        w.writeCommon('VERTEX', { ...v, layer: v.layer || layer }, h, polyHandle, paperSpace);
        out.str(100, 'AcDbVertex');
        out.str(100, VERTEX_SUBCLASS[e.type] || (is3d ? 'AcDb3dPolylineVertex' : 'AcDb2dVertex'));
        out.point(10, { x: v.x, y: v.y, z: is3d ? v.z : num(e.elevation) });
        if (!is3d) {
            if (num(v.startWidth)) out.real(40, v.startWidth);
            if (num(v.endWidth)) out.real(41, v.endWidth);
            if (num(v.bulge)) out.real(42, v.bulge);
        }
        out.int(70, is3d ? int(v.flag) | 32 : int(v.flag) & ~0xe0);
        if (!is3d && num(v.tangentDirection)) out.real(50, deg(v.tangentDirection));
        w.written.add(h);
    }
    w.writeCommon('SEQEND', { layer }, w.newHandle(), polyHandle, paperSpace);
}

function writeMesh(w, e, paperSpace) {
    const out = w.out;
    const polyface = e.type === 'POLYFACE';
    const vertices = w.inv.vertices.get(hex(e.handle)) || [];
    const points = vertices.filter((v) => v.kind !== 'VERTEX_PFACE_FACE');
    const faces = vertices.filter((v) => v.kind === 'VERTEX_PFACE_FACE');
    if (!points.length) throw new Error('mesh without vertices');
    out.str(100, polyface ? 'AcDbPolyFaceMesh' : 'AcDbPolygonMesh');
    out.int(66, 1);
    out.point(10, { x: 0, y: 0, z: 0 });
    out.int(70, e.flag);
    out.int(71, polyface ? points.length : e.mCount);
    out.int(72, polyface ? faces.length : e.nCount);
    if (!polyface) {
        out.int(73, e.mDensity);
        out.int(74, e.nDensity);
        out.int(75, e.smoothType);
    }
    const polyHandle = hex(e.handle);
    for (const v of [...points, ...faces]) {
        const h = w.written.has(v.handle) ? w.newHandle() : v.handle;
        w.writeCommon('VERTEX', { layer: e.layer }, h, polyHandle, paperSpace);
        out.str(100, 'AcDbVertex');
        if (v.kind === 'VERTEX_PFACE_FACE') {
            out.str(100, 'AcDbFaceRecord');
            out.point(10, { x: 0, y: 0, z: 0 });
            out.int(70, 128);
            v.indices.forEach((index, i) => {
                if (index) out.int(71 + i, index);
            });
        } else {
            out.str(100, polyface ? 'AcDbPolyFaceMeshVertex' : 'AcDbPolygonMeshVertex');
            out.point(10, v);
            out.int(70, polyface ? 192 : 64);
        }
        w.written.add(h);
    }
    w.writeCommon('SEQEND', { layer: e.layer }, w.newHandle(), polyHandle, paperSpace);
}

function writeHatch(w, e) {
    const out = w.out;
    const paths = Array.isArray(e.boundaryPaths) ? e.boundaryPaths : [];
    out.str(100, 'AcDbHatch');
    out.point(10, { x: 0, y: 0, z: num(e.elevation) });
    out.point(210, e.extrusionDirection || { x: 0, y: 0, z: 1 });
    out.str(2, e.patternName || (e.solidFill ? 'SOLID' : 'ANSI31'));
    out.int(70, e.solidFill ? 1 : 0);
    out.int(71, e.associativity ? 1 : 0);
    out.int(91, paths.length);
    for (const p of paths) {
        const flag = int(p.boundaryPathTypeFlag);
        out.int(92, flag);
        if (flag & 2) {
            const vertices = Array.isArray(p.vertices) ? p.vertices : [];
            out.int(72, p.hasBulge ? 1 : 0);
            out.int(73, p.isClosed ? 1 : 0);
            out.int(93, vertices.length);
            for (const v of vertices) {
                out.point(10, v, false);
                if (p.hasBulge) out.real(42, v.bulge);
            }
        } else {
            const edges = (Array.isArray(p.edges) ? p.edges : []).filter(Boolean);
            out.int(93, edges.length);
            for (const edge of edges) writeHatchEdge(out, edge);
        }
        out.int(97, 0);
    }
    out.int(75, e.hatchStyle);
    out.int(76, e.patternType ?? 1);
    if (!e.solidFill) {
        out.real(52, deg(e.patternAngle));
        out.real(41, e.patternScale || 1);
        out.int(77, 0);
        const lines = Array.isArray(e.definitionLines) ? e.definitionLines : [];
        out.int(78, lines.length);
        for (const l of lines) {
            const dashes = Array.isArray(l.dashLengths) ? l.dashLengths : [];
            // The base and offset of a pattern line are pairs of adjacent codes,
            // not points of the usual code + 10 form.
            const base = pt(l.base);
            const offset = pt(l.offset);
            out.real(53, deg(l.angle));
            out.real(43, base.x);
            out.real(44, base.y);
            out.real(45, offset.x);
            out.real(46, offset.y);
            out.int(79, dashes.length);
            for (const d of dashes) out.real(49, d);
        }
    }
    if (e.pixelSize !== undefined) out.real(47, e.pixelSize);
    const seeds = Array.isArray(e.seedPoints) ? e.seedPoints : [];
    out.int(98, seeds.length);
    for (const s of seeds) out.point(10, s, false);
    w.writeXData(e);
}

function writeHatchEdge(out, edge) {
    const type = int(edge.type);
    out.int(72, type);
    if (type === 1) {
        out.point(10, edge.start, false);
        out.point(11, edge.end, false);
    } else if (type === 2) {
        out.point(10, edge.center, false);
        out.real(40, edge.radius);
        out.real(50, deg(edge.startAngle));
        out.real(51, deg(edge.endAngle));
        out.int(73, edge.isCCW ? 1 : 0);
    } else if (type === 3) {
        out.point(10, edge.center, false);
        out.point(11, edge.end, false);
        out.real(40, edge.lengthOfMinorAxis);
        out.real(50, deg(edge.startAngle));
        out.real(51, deg(edge.endAngle));
        out.int(73, edge.isCCW ? 1 : 0);
    } else if (type === 4) {
        const knots = Array.isArray(edge.knots) ? edge.knots : [];
        const control = Array.isArray(edge.controlPoints) ? edge.controlPoints : [];
        const fit = Array.isArray(edge.fitDatum) ? edge.fitDatum : [];
        const rational = control.some((c) => c && c.weight !== undefined && num(c.weight, 1) !== 1);
        out.int(94, edge.degree);
        out.int(73, rational ? 1 : 0);
        out.int(74, edge.isPeriodic ? 1 : 0);
        out.int(95, knots.length);
        out.int(96, control.length);
        for (const k of knots) out.real(40, k);
        for (const c of control) {
            out.point(10, c, false);
            if (rational) out.real(42, c.weight ?? 1);
        }
        out.int(97, fit.length);
        for (const f of fit) out.point(11, f, false);
        if (fit.length) {
            out.point(12, edge.startTangent, false);
            out.point(13, edge.endTangent, false);
        }
    } else {
        throw new Error('unknown hatch edge');
    }
}

function writeViewport(w, e) {
    const out = w.out;
    out.str(100, 'AcDbViewport');
    out.point(10, e.viewportCenter);
    out.real(40, e.width);
    out.real(41, e.height);
    // 68 is 0 only for a viewport that is off (bit 17 of the status flags);
    // ids count from 1 within each layout.
    out.int(68, int(e.statusBitFlags) & 0x20000 ? 0 : Math.max(1, int(e.status)));
    out.int(69, w.viewportIds.get(hex(e.handle)) ?? 1);
    out.point(12, e.displayCenter, false);
    out.point(13, e.snapBase, false);
    out.point(14, e.snapSpacing, false);
    out.point(15, e.gridSpacing, false);
    out.point(16, e.viewDirection || { x: 0, y: 0, z: 1 });
    out.point(17, e.targetPoint);
    out.real(42, e.perspectiveLensLength || 50);
    out.real(43, e.frontClipZ);
    out.real(44, e.backClipZ);
    out.real(45, e.viewHeight);
    out.real(50, deg(e.snapAngle));
    out.real(51, deg(e.viewTwistAngle));
    out.int(72, e.circleZoomPercent || 1000);
    out.int(90, e.statusBitFlags);
    out.str(1, e.sheetName || '');
    out.int(281, e.renderMode);
    out.int(71, e.ucsPerViewport);
    out.int(74, 0);
    if (e.ucsOrigin) out.point(110, e.ucsOrigin);
    if (e.ucsXAxis) out.point(111, e.ucsXAxis);
    if (e.ucsYAxis) out.point(112, e.ucsYAxis);
    out.int(79, e.orthographicType ?? 0);
    out.real(146, e.elevation);
    out.int(170, e.shadePlotMode);
    out.int(61, e.majorGridFrequency ?? 5);
    out.int(292, e.isDefaultLighting ? 1 : 0);
    out.int(282, e.defaultLightingType ?? 1);
    out.real(141, e.brightness);
    out.real(142, e.contrast);
    w.writeXData(e);
}

function writeDimension(w, e) {
    const out = w.out;
    const marker = String(e.subclassMarker || '');
    out.str(100, 'AcDbDimension');
    out.int(280, 0);
    const block = dxfName(e.name, '');
    if (block && w.blockNames.has(block.toUpperCase())) out.str(2, block);
    out.point(10, e.definitionPoint);
    out.point2(11, e.textPoint, num(e.textPoint && e.textPoint.z));
    out.int(70, e.dimensionType);
    out.int(71, e.attachmentPoint || 5);
    if (e.textLineSpacingStyle !== undefined) out.int(72, e.textLineSpacingStyle);
    if (e.textLineSpacingFactor !== undefined) out.real(41, e.textLineSpacingFactor);
    if (e.measurement !== undefined) out.real(42, e.measurement);
    if (e.text) out.str(1, e.text);
    if (e.textRotation !== undefined && num(e.textRotation)) out.real(53, deg(e.textRotation));
    if (e.ocsRotation !== undefined && num(e.ocsRotation)) out.real(51, deg(e.ocsRotation));
    out.extrusion(e.extrusionDirection);
    out.str(3, dxfName(e.styleName, 'Standard'));
    if (marker === 'AcDbAlignedDimension' || marker === 'AcDbRotatedDimension') {
        out.str(100, 'AcDbAlignedDimension');
        if (e.insertionPoint) out.point2(12, e.insertionPoint, num(e.insertionPoint.z));
        out.point(13, e.subDefinitionPoint1);
        out.point(14, e.subDefinitionPoint2);
        if (num(e.rotationAngle)) out.real(50, deg(e.rotationAngle));
        if (num(e.obliqueAngle)) out.real(52, deg(e.obliqueAngle));
        if (marker === 'AcDbRotatedDimension') out.str(100, 'AcDbRotatedDimension');
    } else if (marker === 'AcDb3PointAngularDimension') {
        out.str(100, marker);
        out.point(13, e.subDefinitionPoint1);
        out.point(14, e.subDefinitionPoint2);
        out.point(15, e.centerPoint);
    } else if (marker === 'AcDb2LineAngularDimension') {
        out.str(100, marker);
        out.point(13, e.subDefinitionPoint1);
        out.point(14, e.subDefinitionPoint2);
        out.point(15, e.centerPoint);
        out.point(16, e.arcPoint);
    } else if (marker === 'AcDbRadialDimension' || marker === 'AcDbDiametricDimension') {
        out.str(100, marker);
        out.point(15, e.centerPoint);
        out.real(40, e.leaderLength);
    } else if (marker === 'AcDbOrdinateDimension') {
        out.str(100, marker);
        out.point(13, e.subDefinitionPoint1);
        out.point(14, e.subDefinitionPoint2);
    } else {
        throw new Error('dimension of an unknown kind');
    }
    w.writeXData(e);
}

function writeImageLike(w, e, subclass) {
    const out = w.out;
    const raw = w.inv.clipBoundaries.get(hex(e.handle));
    const boundary = raw ?? (Array.isArray(e.clippingBoundaryPath) ? e.clippingBoundaryPath : []);
    out.str(100, subclass);
    out.int(90, e.version);
    out.point(10, e.position);
    out.point(11, e.uPixel);
    out.point(12, e.vPixel);
    out.point(13, e.imageSize, false);
    const def = hex(e.imageDefHandle);
    if (def && w.objectHandles.has(def)) out.tag(340, def);
    out.int(70, e.flags);
    out.int(280, e.clipping);
    out.int(281, e.brightness ?? 50);
    out.int(282, e.contrast ?? 50);
    out.int(283, e.fade);
    out.int(71, e.clippingBoundaryType || 1);
    out.int(91, boundary.length);
    for (const p of boundary) out.point(14, p, false);
    w.writeXData(e);
}

// ---------------------------------------------------------------------------
// The run

function parseArgs(argv) {
    const args = argv.slice(2);
    const summary = args[0] === '--summary';
    if (summary) args.shift();
    if (summary ? args.length !== 1 : args.length !== 2) {
        throw new ImportFailure(EXIT_USAGE, 'usage: dwgimport.mjs IN.dwg OUT.dxf|- | dwgimport.mjs --summary IN.dwg');
    }
    const toStdout = !summary && args[1] === '-';
    return { input: args[0], output: summary || toStdout ? null : args[1], toStdout, summary };
}

function readInput(file) {
    let bytes;
    try {
        const stat = fs.statSync(file);
        if (!stat.isFile()) throw new ImportFailure(EXIT_INPUT, `${file}: not a regular file`);
        bytes = fs.readFileSync(file);
    } catch (error) {
        if (error instanceof ImportFailure) throw error;
        throw new ImportFailure(EXIT_INPUT, `${file}: cannot read the file (${error.code || error.message})`);
    }
    if (!looksLikeDwg(bytes)) throw new ImportFailure(EXIT_READ, `${file}: not a DWG file`);
    return bytes;
}

// A DWG file either reads without a critical error or the import stops;
// the package's own messages only serve as the reason.
function readDrawing(ctx, file, bytes) {
    const { instance } = ctx;
    const name = 'input.dwg';
    let result;
    try {
        instance.FS.writeFile(name, new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.length));
        result = quietly(() => instance.dwg_read_file(name));
    } catch (error) {
        throw new ImportFailure(EXIT_READ, `${file}: the DWG reader failed (${oneLine(error)})`);
    } finally {
        try {
            instance.FS.unlink(name);
        } catch {
            // nothing was written
        }
    }
    const CRITICAL = 128;
    const code = result ? int(result.error) : CRITICAL;
    if (!result || !result.data || code >= CRITICAL) {
        if (result && result.data) {
            try {
                instance.dwg_free(result.data);
            } catch {
                // the reader's memory goes with the process
            }
        }
        const detail = ctx.messages.find((m) => /error/i.test(m)) || `error code ${code}`;
        throw new ImportFailure(EXIT_READ, `${file}: not a readable DWG file (${oneLine(detail)})`);
    }
    return { data: result.data, warnings: code };
}

function oneLine(value) {
    const text = value instanceof Error ? value.message : String(value);
    return text.replace(/\s+/g, ' ').trim().slice(0, 300) || 'unknown error';
}

// The file's version as its header names it ("AC1015"), and whether its
// strings are 8-bit (every version before 2007).
function versionOf(lib, data) {
    try {
        const v = lib.dwg_get_version_type(data);
        if (v && typeof v === 'object') {
            const order = int(v.version, 0);
            return { name: String(v.hdr || v.type || ''), narrow: order < 26, beforeR13: order < 19, beforeR2000: order < 23 };
        }
    } catch {
        // fall through
    }
    return { name: '', narrow: false, beforeR13: false, beforeR2000: false };
}

function writeAtomically(target, pieces) {
    const dir = path.dirname(path.resolve(target));
    const base = path.basename(target);
    let tmp;
    let fd;
    try {
        // Exclusive creation: an existing file or link of that name is never followed.
        for (let attempt = 0; ; attempt++) {
            tmp = path.join(dir, `.${base}.${process.pid}.${Date.now().toString(36)}${attempt}.tmp`);
            try {
                fd = fs.openSync(tmp, 'wx', 0o600);
                break;
            } catch (error) {
                if (error.code !== 'EEXIST' || attempt > 20) throw error;
            }
        }
        // One write call may write less than asked (a full disk, a file size
        // limit): keep writing until all is out or an error says why not.
        for (const piece of pieces) {
            const bytes = Buffer.from(piece, 'utf8');
            for (let done = 0; done < bytes.length; ) {
                const n = fs.writeSync(fd, bytes, done, bytes.length - done);
                if (n <= 0) throw Object.assign(new Error('short write'), { code: 'EIO' });
                done += n;
            }
        }
        fs.fsyncSync(fd);
        fs.closeSync(fd);
        fd = undefined;
        fs.renameSync(tmp, target);
    } catch (error) {
        if (fd !== undefined) {
            try {
                fs.closeSync(fd);
            } catch {
                // already closed
            }
        }
        if (tmp) {
            try {
                fs.unlinkSync(tmp);
            } catch {
                // never created
            }
        }
        throw new ImportFailure(EXIT_WRITE, `${target}: cannot write the DXF file (${error.code || oneLine(error)})`);
    }
}

// A pipe's writes complete before the call returns; a failure (the reader
// went away) still arrives through the callback, and an error event would
// otherwise end the process with a stack trace instead of our one line.
async function writeToStdout(pieces) {
    process.stdout.on('error', () => {});
    try {
        for (const piece of pieces) {
            await new Promise((resolve, reject) => {
                process.stdout.write(piece, 'utf8', (error) => (error ? reject(error) : resolve()));
            });
        }
    } catch (error) {
        throw new ImportFailure(EXIT_WRITE, `standard output: cannot write the DXF file (${error.code || oneLine(error)})`);
    }
}

// The header's version text when it names a version before R13 (AC1012),
// else null. Read before the reader runs: a damaged old file could otherwise
// keep it busy for minutes only to be refused.
function headerBeforeR13(bytes) {
    const magic = bytes.subarray(0, 6).toString('latin1');
    if (!/^(MC0\.0|AC[12]\.\d|AC10(0\d|1[01]))/.test(magic)) return null;
    return magic.replace(/[^\x20-\x7e]/g, '?');
}

async function run() {
    const args = parseArgs(process.argv);
    const bytes = readInput(args.input);
    const oldHeader = headerBeforeR13(bytes);
    if (oldHeader !== null) {
        throw new ImportFailure(EXIT_READ, `${args.input}: DWG files older than R13 are not supported (this one is ${oldHeader})`);
    }
    if (args.output && fs.existsSync(args.output) && !fs.statSync(args.output).isFile()) {
        throw new ImportFailure(EXIT_WRITE, `${args.output}: not a regular file`);
    }
    const ctx = await loadReader();
    const { data, warnings } = readDrawing(ctx, args.input, bytes);
    const { lib, mod } = ctx;
    let db;
    let inv;
    let thumbnail = null;
    let version = { name: '', narrow: false, beforeR13: false };
    let codepage = 'latin1';
    try {
        version = versionOf(lib, data);
        // The package reads files from before R13 only in part: inserts lose
        // their block, block contents also land in model space. Refusing
        // them is better than handing on a drawing that looks complete.
        if (version.beforeR13) {
            throw new ImportFailure(EXIT_READ, `${args.input}: DWG files older than R13 are not supported (this one is ${version.name || 'older'})`);
        }
        try {
            codepage = mod.dwgCodePageToEncoding(lib.dwg_get_codepage(data)) || 'latin1';
        } catch {
            codepage = 'latin1';
        }
        db = quietly(() => lib.convert(data));
        inv = quietly(() => takeInventory(ctx, data, db));
        try {
            thumbnail = quietly(() => lib.dwg_bmp(data));
        } catch {
            thumbnail = null;
        }
    } catch (error) {
        if (error instanceof ImportFailure) throw error;
        throw new ImportFailure(EXIT_READ, `${args.input}: the DWG reader failed (${oneLine(error)})`);
    } finally {
        try {
            lib.dwg_free(data);
        } catch {
            // the reader's memory goes with the process
        }
    }
    let decoder;
    try {
        decoder = new TextDecoder(codepage);
    } catch {
        decoder = new TextDecoder('latin1');
    }
    const writer = new DxfWriter(db, inv, { decoder, narrowKeys: version.narrow, thumbnail, layersHavePlotFlag: !version.beforeR2000 });
    const pieces = writer.build();
    const unwrittenObjects = writer.tallyUnwritten();
    if (args.output) writeAtomically(args.output, pieces);
    else if (args.toStdout) await writeToStdout(pieces);
    const summary = {
        version: version.name,
        entities: sortKeys(writer.counts),
        layouts: Object.fromEntries(db.objects.LAYOUT.map((l) => [l.layoutName, sortKeys(writer.layoutCounts[l.layoutName] || {})])),
        unwritten: sortKeys(writer.unwritten),
        proxies: sortKeys(writer.proxies),
        proxyGraphics: sortKeys(writer.proxyGraphics),
        unwrittenObjects: sortKeys(unwrittenObjects),
        unwrittenXData: writer.unwrittenXData,
        thumbnail: !thumbnail || !thumbnail.data || !thumbnail.data.length ? 'none' : writer.thumbnailWritten ? 'written' : 'unusable',
        readerWarnings: warnings
    };
    process.stderr.write(JSON.stringify(summary) + '\n');
}

function sortKeys(object) {
    return Object.fromEntries(Object.entries(object).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)));
}

let exitCode = 0;
try {
    await run();
} catch (error) {
    exitCode = error instanceof ImportFailure ? error.exitCode : EXIT_INTERNAL;
    process.stderr.write(oneLine(error) + '\n');
}
// Everything is out by now: files are written with synchronous calls, the
// stdout write has called back, and stderr to a file or pipe is
// synchronous. Ending here spares tearing down a heap of some hundred
// megabytes page by page.
process.exit(exitCode);
