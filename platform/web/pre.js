// The page's side of the web platform (see web_platform.h): the canvas and its painting, text
// layout by the browser, pictures decoded by the browser, the HTML inputs over the canvas,
// alerts, requests, storage, position, the photo library, the back key and the tour's calls.
// It runs before emscripten's loader in the same script; `OW` is what library.js reaches.

var OW = {
  dpr: 1,
  cssWidth: 0,
  cssHeight: 0,
  pixelWidth: 0,
  pixelHeight: 0,
  canvas: null,
  ctx: null,
  measureCtx: null,
  started: false,
  exited: false,
  tour: null,
  frameCount: 0,
};

// ---- strings across the boundary ----------------------------------------------------------

OW.newString = function (s) {
  if (s === null || s === undefined) return 0;
  var n = lengthBytesUTF8(s) + 1;
  var p = _malloc(n);
  stringToUTF8(s, p, n);
  return p;
};
OW.newBytes = function (bytes) {
  var p = _malloc(Math.max(1, bytes.length));
  HEAPU8.set(bytes, p);
  return p;
};
OW.str = function (p) { return p ? UTF8ToString(p) : ''; };
OW.colour = function (p, alpha) {
  var c = HEAPF64.subarray(p >> 3, (p >> 3) + 4);
  return 'rgba(' + Math.round(c[0] * 255) + ',' + Math.round(c[1] * 255) + ',' + Math.round(c[2] * 255) + ',' +
    (c[3] * (alpha === undefined ? 1 : alpha)) + ')';
};
OW.colourAlpha = function (p) { return HEAPF64[(p >> 3) + 3]; };
// The colour without its alpha, for drawing under a globalAlpha that already holds it.
OW.opaque = function (p) {
  var c = HEAPF64.subarray(p >> 3, (p >> 3) + 3);
  return 'rgb(' + Math.round(c[0] * 255) + ',' + Math.round(c[1] * 255) + ',' + Math.round(c[2] * 255) + ')';
};

// ---- the canvas ----------------------------------------------------------------------------

OW.setUpCanvas = function () {
  OW.canvas = document.getElementById('screen');
  OW.dpr = window.devicePixelRatio || 1;
  // The layout viewport at launch: the phone's keyboard later shrinks the visual viewport only.
  OW.cssWidth = document.documentElement.clientWidth || window.innerWidth;
  OW.cssHeight = window.innerHeight;
  OW.pixelWidth = Math.round(OW.cssWidth * OW.dpr);
  OW.pixelHeight = Math.round(OW.cssHeight * OW.dpr);
  OW.canvas.width = OW.pixelWidth;
  OW.canvas.height = OW.pixelHeight;
  OW.canvas.style.width = OW.cssWidth + 'px';
  OW.canvas.style.height = OW.cssHeight + 'px';
  OW.ctx = OW.canvas.getContext('2d', { alpha: false });
  OW.measureCtx = document.createElement('canvas').getContext('2d');
};

OW.wantFrame = function () { if (OW.started) _web_invalidate(); };

OW.loop = function (now) {
  if (OW.exited) return;
  OW.framePainted = false;
  ++OW.frameCount;
  try { _web_frame(now); } catch (e) { console.error(e); }
  if (OW.framePainted && globalThis.orvaniPaintCheck) OW.checkPaint();
  requestAnimationFrame(OW.loop);
};

// Moves the pixels that land on (x, y, w, h) by (dx, dy), as they are: a scrolled list's. They
// go through a canvas of their own: drawn onto itself, a canvas copies itself whole first.
OW.movePixels = function (x, y, w, h, dx, dy) {
  var scratch = OW.scratchCtx;
  if (!scratch || scratch.canvas.width < w || scratch.canvas.height < h) {
    var canvas = document.createElement('canvas');
    canvas.width = Math.max(w, scratch ? scratch.canvas.width : 0);
    canvas.height = Math.max(h, scratch ? scratch.canvas.height : 0);
    scratch = OW.scratchCtx = canvas.getContext('2d', { alpha: false });
    scratch.imageSmoothingEnabled = false;
  }
  var ctx = OW.ctx;
  scratch.drawImage(ctx.canvas, x - dx, y - dy, w, h, 0, 0, w, h);
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  ctx.imageSmoothingEnabled = false;
  ctx.drawImage(scratch.canvas, 0, 0, w, h, x, y, w, h);
  ctx.restore();
};

// With globalThis.orvaniPaintCheck set (by a harness, before the page runs), every frame that
// painted only what changed is compared with a whole paint of the same tree, and the pixels
// that differ are logged as "paint check: ...".
OW.checkPaint = function () {
  var w = OW.pixelWidth, h = OW.pixelHeight;
  if (!OW.checkCtx || OW.checkCtx.canvas.width !== w || OW.checkCtx.canvas.height !== h) {
    var canvas = document.createElement('canvas');
    canvas.width = w;
    canvas.height = h;
    OW.checkCtx = canvas.getContext('2d', { alpha: false, willReadFrequently: true });
  }
  var main = OW.ctx;
  OW.ctx = OW.checkCtx;
  try { _web_paint_whole(); } finally { OW.ctx = main; }
  var a = main.getImageData(0, 0, w, h).data, b = OW.checkCtx.getImageData(0, 0, w, h).data;
  var differ = 0, most = 0, x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (var i = 0; i < a.length; i += 4) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) {
      var x = (i / 4) % w, y = Math.floor(i / 4 / w);
      x0 = Math.min(x0, x), y0 = Math.min(y0, y), x1 = Math.max(x1, x), y1 = Math.max(y1, y);
      most = Math.max(most, Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]), Math.abs(a[i + 2] - b[i + 2]));
      ++differ;
    }
  }
  OW.paintChecks = (OW.paintChecks || 0) + 1;
  if (differ) console.log('paint check: ' + differ + ' pixels differ from a whole paint, by at most ' + most +
                          ', within (' + x0 + ', ' + y0 + ') - (' + x1 + ', ' + y1 + ')');
};

// ---- text ----------------------------------------------------------------------------------

OW.fontFamilies = function (family) {
  return (family ? '"' + family + '", ' : '') + 'Loma, sans-serif';
};
OW.font = function (family, bold, px) {
  return (bold ? 'bold ' : '') + px + 'px ' + OW.fontFamilies(family);
};
OW.segmenter = (typeof Intl !== 'undefined' && Intl.Segmenter) ? new Intl.Segmenter('th', { granularity: 'word' }) : null;
OW.graphemes = (typeof Intl !== 'undefined' && Intl.Segmenter) ? new Intl.Segmenter('th', { granularity: 'grapheme' }) : null;
OW.layouts = new Map();

OW.pieces = function (text, segmenter) {
  if (!segmenter) return text.split(/(\s+)/).filter(function (s) { return s.length; });
  var out = [];
  for (var s of segmenter.segment(text)) out.push(s.segment);
  return out;
};

// Lines of `text` in content points: greedy breaks between the words that the browser finds
// (Thai has no spaces between words), a word wider than the box broken between characters.
// With `maxLines` (and a wrap width) at most that many lines: the lines before the last as they
// broke, then the rest of the text on the last line, cut to the width and ended with "…" (a
// last line that fits but has more lines of text after it gets "…" all the same).
OW.layout = function (text, family, bold, size, wrap, maxLines) {
  maxLines = wrap > 0 && maxLines > 0 ? maxLines : 0;
  var key = family + '|' + bold + '|' + size + '|' + wrap + '|' + maxLines + '|' + text;
  var laid = OW.layouts.get(key);
  if (laid) return laid;
  var ctx = OW.measureCtx;
  ctx.font = OW.font(family, bold, size);
  var metrics = ctx.measureText('กขฐ');
  var ascent = metrics.fontBoundingBoxAscent || size * 0.9;
  var descent = metrics.fontBoundingBoxDescent || size * 0.3;
  var width = function (s) { return ctx.measureText(s).width; };
  var lines = [];
  var starts = [];  // where each line begins in the text
  var paragraphStart = 0;
  text.split('\n').forEach(function (paragraph) {
    var lineStart = paragraphStart, at = paragraphStart;
    var push = function (s) { lines.push(s); starts.push(lineStart); };
    paragraphStart += paragraph.length + 1;
    if (!wrap) { push(paragraph); return; }
    var line = '';
    var place = function (piece) {
      var tried = line + piece;
      if (!line || width(tried.replace(/\s+$/, '')) <= wrap) { line = tried; return true; }
      return false;
    };
    OW.pieces(paragraph, OW.segmenter).forEach(function (word) {
      if (place(word)) {
        at += word.length;
        if (width(line.replace(/\s+$/, '')) <= wrap) return;
        // One word wider than the box: between its characters.
        var chars = OW.pieces(line, OW.graphemes);
        var c = lineStart;
        line = '';
        chars.forEach(function (ch) {
          if (line && width(line + ch) > wrap) { push(line); line = ''; lineStart = c; }
          line += ch;
          c += ch.length;
        });
        return;
      }
      push(line.replace(/\s+$/, ''));
      var space = /^\s+$/.test(word);
      line = space ? '' : word;
      lineStart = space ? at + word.length : at;
      at += word.length;
    });
    push(line.replace(/\s+$/, ''));
  });
  if (maxLines && lines.length > maxLines) {
    // The last line shown holds the rest of its paragraph, as much as fits before the "…".
    var rest = text.slice(starts[maxLines - 1]).split('\n')[0];
    var kept = '';
    for (var ch of OW.pieces(rest, OW.graphemes)) {
      if (width(kept + ch + '\u2026') > wrap) break;
      kept += ch;
    }
    lines = lines.slice(0, maxLines - 1).concat([kept.replace(/\s+$/, '') + '\u2026']);
  }
  var widths = lines.map(width);
  laid = {
    lines: lines, widths: widths, ascent: ascent, lineHeight: ascent + descent,
    width: wrap ? wrap : Math.max.apply(null, widths.concat([0])),
  };
  laid.height = laid.lineHeight * lines.length;
  if (OW.layouts.size > 4000) OW.layouts.clear();
  OW.layouts.set(key, laid);
  return laid;
};

OW.drawText = function (sx, sy, tx, ty, x, y, text, family, bold, size, wrap, maxLines, align, color, alpha) {
  var laid = OW.layout(text, family, bold, size, wrap, maxLines);
  var ctx = OW.ctx;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = alpha * OW.colourAlpha(color);
  ctx.fillStyle = OW.opaque(color);
  ctx.font = OW.font(family, bold, size * sy);
  ctx.textBaseline = 'alphabetic';
  for (var i = 0; i < laid.lines.length; ++i) {
    var lx = x;
    if (wrap && align === 1) lx += (wrap - laid.widths[i]) / 2;
    if (wrap && align === 2) lx += wrap - laid.widths[i];
    ctx.fillText(laid.lines[i], tx + sx * lx, ty + sy * (y + i * laid.lineHeight + laid.ascent));
  }
};

// ---- pictures --------------------------------------------------------------------------------

OW.pictures = new Map();   // path → {stamp, bitmap, state, version}
OW.pictureCount = 0;
OW.masks = new Map();      // path → alpha canvas
OW.composed = new Map();   // key → canvas of a masked picture at its drawn size

OW.stamp = function (path) {
  try { var st = FS.stat(path); return st.mtime.getTime() + ':' + st.size; } catch (e) { return null; }
};

// The decoded picture of `path`, or null while the browser decodes it (a frame follows).
// The file is looked at once a frame.
OW.picture = function (path) {
  var entry = OW.pictures.get(path);
  if (entry && entry.frame === OW.frameCount) return entry.state === 'ready' ? entry.bitmap : null;
  var stamp = OW.stamp(path);
  if (stamp === null) return null;
  if (entry && entry.stamp === stamp) {
    entry.frame = OW.frameCount;
    return entry.state === 'ready' ? entry.bitmap : null;
  }
  entry = { stamp: stamp, state: 'loading', bitmap: null, frame: OW.frameCount };
  OW.pictures.set(path, entry);
  var bytes = FS.readFile(path);
  createImageBitmap(new Blob([bytes])).then(function (bitmap) {
    if (OW.pictures.get(path) !== entry) return;
    entry.bitmap = bitmap;
    entry.state = 'ready';
    entry.version = ++OW.pictureCount;
    OW.masks.delete(path);
    OW.wantFrame();
  }, function () { entry.state = 'failed'; });
  return null;
};

// The number of the decoded picture of `path` (with its mask): 0 while one is not there.
OW.pictureVersion = function (path, mask) {
  if (!OW.picture(path)) return 0;
  var version = OW.pictures.get(path).version;
  if (!mask) return version;
  if (!OW.maskOf(mask)) return 0;
  return version * 1048576 + OW.pictures.get(mask).version;
};

// A greyscale picture as an alpha channel: its white lets the picture under it show.
OW.maskOf = function (path) {
  var bitmap = OW.picture(path);
  if (!bitmap) return null;
  var mask = OW.masks.get(path);
  if (mask) return mask;
  mask = document.createElement('canvas');
  mask.width = bitmap.width;
  mask.height = bitmap.height;
  var mctx = mask.getContext('2d');
  mctx.drawImage(bitmap, 0, 0);
  var data = mctx.getImageData(0, 0, mask.width, mask.height);
  var px = data.data;
  for (var i = 0; i < px.length; i += 4) {
    px[i + 3] = px[i] * px[i + 3] / 255;
    px[i] = px[i + 1] = px[i + 2] = 0;
  }
  mctx.putImageData(data, 0, 0);
  OW.masks.set(path, mask);
  return mask;
};

// A picture drawn at another size than its own: scaled once into a canvas of its own at that
// size and at the same fraction of a pixel, which is then copied whole. Drawn scaled at high
// quality, a picture costs a software canvas about half a millisecond each time (a row's ring,
// painted again under every frame of its avatar's fade-in). Kept for pictures of a modest size,
// 8 million pixels of them at most.
OW.scaled = new Map();     // key → canvas of a picture at its drawn size and phase
OW.scaledPixels = 0;
OW.drawScaled = function (ctx, file, bitmap, dx, dy, dw, dh) {
  var whole = dw === bitmap.width && dh === bitmap.height && dx === Math.round(dx) && dy === Math.round(dy);
  if (whole || dw <= 0 || dh <= 0 || dw * dh > 1048576) { ctx.drawImage(bitmap, dx, dy, dw, dh); return; }
  var x0 = Math.floor(dx), y0 = Math.floor(dy);
  var fx = Math.round((dx - x0) * 64) / 64, fy = Math.round((dy - y0) * 64) / 64;
  var key = file + '|' + OW.pictures.get(file).version + '|' + fx + ',' + fy + '|' + Math.round(dw * 64) + 'x' +
    Math.round(dh * 64);
  var layer = OW.scaled.get(key);
  if (!layer) {
    layer = document.createElement('canvas');
    layer.width = Math.ceil(fx + dw);
    layer.height = Math.ceil(fy + dh);
    var l = layer.getContext('2d');
    l.imageSmoothingQuality = 'high';
    l.drawImage(bitmap, fx, fy, dw, dh);
    OW.scaledPixels += layer.width * layer.height;
    if (OW.scaledPixels > 8388608) { OW.scaled.clear(); OW.scaledPixels = layer.width * layer.height; }
    OW.scaled.set(key, layer);
  }
  ctx.drawImage(layer, x0, y0);
};

OW.drawImage = function (sx, sy, tx, ty, x, y, w, h, file, mask, maskW, maskH, alpha) {
  var bitmap = OW.picture(file);
  if (!bitmap) return;
  var ctx = OW.ctx;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = alpha;
  ctx.imageSmoothingQuality = 'high';
  var dx = tx + sx * x, dy = ty + sy * y, dw = sx * w, dh = sy * h;
  if (!mask) { OW.drawScaled(ctx, file, bitmap, dx, dy, dw, dh); return; }
  var alphaMask = OW.maskOf(mask);
  if (!alphaMask) return;
  var pw = Math.max(1, Math.round(dw)), ph = Math.max(1, Math.round(dh));
  var key = file + '|' + OW.pictures.get(file).version + '|' + mask + '|' + OW.pictures.get(mask).version + '|' +
    pw + 'x' + ph + '|' + maskW + 'x' + maskH;
  var layer = OW.composed.get(key);
  if (!layer) {
    layer = document.createElement('canvas');
    layer.width = pw;
    layer.height = ph;
    var l = layer.getContext('2d');
    l.imageSmoothingQuality = 'high';
    l.drawImage(bitmap, 0, 0, pw, ph);
    l.globalCompositeOperation = 'destination-in';
    var mw = maskW * pw / w, mh = maskH * ph / h;
    l.drawImage(alphaMask, (pw - mw) / 2, (ph - mh) / 2, mw, mh);
    if (OW.composed.size > 300) OW.composed.clear();
    OW.composed.set(key, layer);
  }
  ctx.drawImage(layer, Math.round(dx), Math.round(dy));
};

// ---- rectangles and the map ----------------------------------------------------------------

OW.drawRect = function (sx, sy, tx, ty, x, y, w, h, fill, stroke, strokeWidth, radius, alpha) {
  var ctx = OW.ctx;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = alpha;
  var dx = tx + sx * x, dy = ty + sy * y, dw = sx * w, dh = sy * h;
  var r = Math.min(radius * Math.min(sx, sy), Math.abs(dw) / 2, Math.abs(dh) / 2);
  ctx.beginPath();
  if (r > 0) ctx.roundRect(dx, dy, dw, dh, r); else ctx.rect(dx, dy, dw, dh);
  if (OW.colourAlpha(fill) > 0) { ctx.fillStyle = OW.colour(fill); ctx.fill(); }
  if (OW.colourAlpha(stroke) > 0 && strokeWidth > 0) {
    ctx.strokeStyle = OW.colour(stroke);
    ctx.lineWidth = strokeWidth * Math.min(sx, sy);
    ctx.lineJoin = 'miter';
    ctx.stroke();
  }
};

// An object's box (x, y, w, h in its points, placed by the scale sx, sy and the offset tx, ty)
// in device pixels, [x, y, w, h]; the canvas's state is saved and drawing is clipped to the box
// at the given alpha until the caller's ctx.restore().
OW.clipToBox = function (sx, sy, tx, ty, x, y, w, h, alpha) {
  var ctx = OW.ctx;
  var box = [tx + sx * x, ty + sy * y, sx * w, sy * h];
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = alpha;
  ctx.beginPath();
  ctx.rect(box[0], box[1], box[2], box[3]);
  ctx.clip();
  return box;
};

// A field drawn as its input looks (index.html's .field): the white box with a faint edge,
// the text centred on its height with the input's side margin, a text box's lines wrapped.
OW.paintField = function (sx, sy, tx, ty, x, y, w, h, text, placeholder, fontSize, align, color, background, multiline,
                          alpha) {
  var ctx = OW.ctx;
  var box = OW.clipToBox(sx, sy, tx, ty, x, y, w, h, alpha);
  var dx = box[0], dy = box[1], dw = box[2], dh = box[3];
  if (background) { ctx.fillStyle = '#fff'; ctx.fillRect(dx, dy, dw, dh); }
  if (text) {
    ctx.globalAlpha = alpha * OW.colourAlpha(color) * (placeholder ? 0.5 : 1);
    ctx.fillStyle = OW.opaque(color);
    var margin = 0.3 * fontSize;  // the input's padding, in content points
    var laid = OW.layout(text, '', 0, fontSize, multiline ? Math.max(1, w - 2 * margin) : 0);
    ctx.font = OW.font('', 0, fontSize * sy);
    for (var i = 0; i < laid.lines.length; ++i) {
      var room = w - 2 * margin, lx = x + margin;
      if (align === 1) lx += Math.max(0, (room - laid.widths[i]) / 2);
      if (align === 2) lx += Math.max(0, room - laid.widths[i]);
      var top = multiline ? y + 0.2 * fontSize + i * laid.lineHeight : y + (h - laid.lineHeight) / 2;
      ctx.fillText(laid.lines[i], tx + sx * lx, ty + sy * (top + laid.ascent));
    }
  }
  ctx.restore();
};

OW.tiles = new Map();
OW.tile = function (z, x, y) {
  var key = z + '/' + x + '/' + y;
  var img = OW.tiles.get(key);
  if (!img) {
    img = new Image();
    img.onload = OW.wantFrame;
    img.src = 'tiles/' + key + '.png';
    OW.tiles.set(key, img);
  }
  return img.complete && img.naturalWidth ? img : null;
};

OW.worldPixel = function (lat, lon, zoom) {
  var world = 256 * Math.pow(2, zoom);
  var s = Math.sin(lat * Math.PI / 180);
  return [(lon + 180) / 360 * world, (0.5 - Math.log((1 + s) / (1 - s)) / (4 * Math.PI)) * world];
};

// Standard slippy-map tiles from the service's own address, a tile's 256 pixels drawn over
// 128 points as on Qt, the pin's tip on the marker.
OW.drawMap = function (sx, sy, tx, ty, x, y, w, h, lat, lon, zoom, hasMarker, mlat, mlon, alpha) {
  var ctx = OW.ctx;
  zoom = Math.max(0, Math.min(19, zoom));
  var box = OW.clipToBox(sx, sy, tx, ty, x, y, w, h, alpha);
  var dx = box[0], dy = box[1], dw = box[2], dh = box[3];
  ctx.fillStyle = '#ECE8E1';
  ctx.fillRect(dx, dy, dw, dh);
  var scale = sx * 128 / 256;  // device pixels per world pixel
  var centre = OW.worldPixel(lat, lon, zoom);
  var count = Math.pow(2, zoom);
  var left = centre[0] - dw / 2 / scale, top = centre[1] - dh / 2 / scale;
  var right = centre[0] + dw / 2 / scale, bottom = centre[1] + dh / 2 / scale;
  var complete = true;
  for (var ty2 = Math.max(0, Math.floor(top / 256)); ty2 <= Math.min(count - 1, Math.floor(bottom / 256)); ++ty2) {
    for (var tx2 = Math.floor(left / 256); tx2 <= Math.floor(right / 256); ++tx2) {
      var img = OW.tile(zoom, ((tx2 % count) + count) % count, ty2);
      if (!img) { complete = false; continue; }
      ctx.drawImage(img, dx + dw / 2 + (tx2 * 256 - centre[0]) * scale, dy + dh / 2 + (ty2 * 256 - centre[1]) * scale,
        256 * scale + 0.5, 256 * scale + 0.5);
    }
  }
  var point = hasMarker ? [mlat, mlon] : [lat, lon];
  if (hasMarker) {
    var m = OW.worldPixel(mlat, mlon, zoom);
    var px = dx + dw / 2 + (m[0] - centre[0]) * scale, py = dy + dh / 2 + (m[1] - centre[1]) * scale;
    var k = sx, radius = 8 * k, height = 22 * k;
    ctx.fillStyle = 'rgba(0,0,0,0.24)';
    ctx.beginPath(); ctx.ellipse(px, py, 5 * k, 2 * k, 0, 0, 2 * Math.PI); ctx.fill();
    var side = Math.acos(radius / height);
    ctx.beginPath();
    ctx.moveTo(px, py);
    ctx.arc(px, py - height, radius, Math.PI / 2 + side, Math.PI / 2 - side + 2 * Math.PI);
    ctx.closePath();
    ctx.fillStyle = '#E53935'; ctx.fill();
    ctx.strokeStyle = '#A31F1C'; ctx.lineWidth = k; ctx.stroke();
    ctx.fillStyle = '#fff';
    ctx.beginPath(); ctx.arc(px, py - height, 3 * k, 0, 2 * Math.PI); ctx.fill();
  }
  if (!complete) {
    var label = point[0].toFixed(4) + ', ' + point[1].toFixed(4);
    ctx.font = OW.font('', false, 11 * sx);
    var lw = ctx.measureText(label).width + 12 * sx, lh = 17 * sx;
    var lx = dx + dw / 2 - lw / 2, ly = dy + dh - lh - 6 * sx;
    ctx.fillStyle = 'rgba(255,255,255,0.86)';
    ctx.beginPath(); ctx.roundRect(lx, ly, lw, lh, lh / 2); ctx.fill();
    ctx.fillStyle = '#444'; ctx.textAlign = 'center'; ctx.textBaseline = 'middle';
    ctx.fillText(label, dx + dw / 2, ly + lh / 2);
    ctx.textAlign = 'start'; ctx.textBaseline = 'alphabetic';
  }
  ctx.restore();
};

// ---- touch, wheel, keys, the back key -------------------------------------------------------

OW.setUpInput = function () {
  var canvas = OW.canvas;
  var finger = null;
  var at = function (e) { return [e.offsetX * OW.dpr, e.offsetY * OW.dpr]; };
  // The first finger alone: a second one touching meanwhile is ignored, as on the phone.
  canvas.addEventListener('pointerdown', function (e) {
    if (finger !== null) return;
    if (OW.inAnsweredBox(e)) { e.preventDefault(); return; }
    finger = { id: e.pointerId, start: at(e) };
    try { canvas.setPointerCapture(e.pointerId); } catch (err) {}
    OW.blurFields();
    _web_touch(0, finger.start[0], finger.start[1], finger.start[0], finger.start[1]);
    e.preventDefault();
  });
  canvas.addEventListener('pointermove', function (e) {
    if (!finger || e.pointerId !== finger.id) return;
    var p = at(e);
    _web_touch(1, p[0], p[1], finger.start[0], finger.start[1]);
  });
  var end = function (phase) {
    return function (e) {
      if (!finger || e.pointerId !== finger.id) return;
      var p = at(e), s = finger.start;
      finger = null;
      _web_touch(phase, p[0], p[1], s[0], s[1]);
    };
  };
  canvas.addEventListener('pointerup', end(2));
  canvas.addEventListener('pointercancel', end(3));
  canvas.addEventListener('wheel', function (e) {
    var scale = e.deltaMode === 1 ? 16 : (e.deltaMode === 2 ? OW.cssHeight : 1);
    if (_web_wheel(e.offsetX * OW.dpr, e.offsetY * OW.dpr, e.deltaY * scale * OW.dpr)) e.preventDefault();
  }, { passive: false });
  document.addEventListener('keydown', function (e) {
    if (e.key !== 'Escape' || OW.alerts.length) return;
    OW.back();
  });
  // The phone's back gesture and button: the page keeps one entry of its own above where it
  // was opened; going back from it is the app's back key, and the entry is put back.
  history.replaceState({ orvani: 'base' }, '');
  history.pushState({ orvani: 'app' }, '');
  window.addEventListener('popstate', function () {
    if (OW.exited) return;
    if (OW.alerts.length) OW.cancelAlert(); else OW.back();
    history.pushState({ orvani: 'app' }, '');
  });
  // The phone's keyboard: the visual viewport shrinks while it shows, by the keyboard's height,
  // which the app's slide then keeps the field clear of. When it closes by the phone's own key,
  // the field being edited ends its editing.
  if (window.visualViewport) {
    var full = window.visualViewport.height;
    window.visualViewport.addEventListener('resize', function () {
      var h = window.visualViewport.height;
      if (h >= full - 1 && OW.keyboardWasUp) OW.blurFields();
      OW.keyboardWasUp = h < full * 0.85;
      full = Math.max(full, h);
      if (OW.keyboardWasUp) _web_keyboard((full - h) / full);
    });
  }
  // A turned phone or a resized window: the canvas takes the new size, the content (laid out
  // once, for the screen at launch) is letterboxed into it. The keyboard changes only the visual
  // viewport, not this.
  window.addEventListener('resize', function () {
    var w = document.documentElement.clientWidth || window.innerWidth;
    // The height alone changes with the phone's keyboard in some browsers: only a new width counts.
    if (w === OW.cssWidth) return;
    OW.setUpCanvas();
    OW.layouts.clear();
    OW.composed.clear();
    OW.scaled.clear();
    OW.scaledPixels = 0;
    _web_resize(OW.pixelWidth, OW.pixelHeight);
  });
  // A browser short of memory may drop the canvas's pixels while the page is hidden.
  canvas.addEventListener('contextrestored', function () { _web_repaint(); });
  document.addEventListener('visibilitychange', function () { if (document.hidden) OW.persistNow(); });
  window.addEventListener('pagehide', OW.persistNow);
};

OW.back = function () {
  var p = OW.newString('back');
  _web_key(p, 1);
  p = OW.newString('back');
  _web_key(p, 0);
};

// ---- native fields ---------------------------------------------------------------------------

OW.fields = new Map();  // id → {el, focusedAsked}
OW.inputModes = ['text', 'numeric', 'tel', 'text', 'email'];
OW.autocompletes = ['on', 'off', 'tel', 'current-password', 'email'];

OW.fieldElement = function (id, multiline) {
  var entry = OW.fields.get(id);
  if (entry && entry.multiline === !!multiline) return entry;
  if (entry) entry.el.remove();
  var el = document.createElement(multiline ? 'textarea' : 'input');
  el.className = 'field';
  el.spellcheck = false;
  entry = { el: el, multiline: !!multiline, focusAsked: false, value: '' };
  el.addEventListener('input', function () {
    entry.value = el.value;
    _web_field_typed(id, OW.newString(el.value));
  });
  // Focus moves also inside the engine's own calls (the app focuses a field): the engine hears
  // of it once that call has returned.
  el.addEventListener('focus', function () { queueMicrotask(function () { _web_field_began(id); }); });
  el.addEventListener('blur', function () { queueMicrotask(function () { _web_field_ended(id, 0); }); });
  el.addEventListener('keydown', function (e) {
    if (e.key === 'Enter' && !multiline) { e.preventDefault(); _web_field_ended(id, 1); el.blur(); }
    if (e.key === 'Escape') { e.stopPropagation(); el.blur(); }
  });
  document.getElementById('fields').appendChild(el);
  OW.fields.set(id, entry);
  return entry;
};

OW.showField = function (id, multiline, x, y, w, h, text, placeholder, fontSize, align, color, background, secure,
                         editable, keyboard, focused) {
  var entry = OW.fieldElement(id, multiline);
  var el = entry.el, d = OW.dpr;
  var s = el.style;
  s.display = 'block';
  s.left = (x / d) + 'px';
  s.top = (y / d) + 'px';
  s.width = (w / d) + 'px';
  s.height = (h / d) + 'px';
  s.fontSize = (fontSize / d) + 'px';
  s.textAlign = ['left', 'center', 'right'][align] || 'left';
  s.color = OW.colour(color);
  s.background = background ? '#fff' : 'transparent';
  if (!multiline) {
    var type = secure ? 'password' : (keyboard === 4 ? 'email' : (keyboard === 2 ? 'tel' : 'text'));
    if (el.type !== type) el.type = type;
  }
  el.inputMode = OW.inputModes[keyboard] || 'text';
  el.autocomplete = secure ? (keyboard === 1 ? 'one-time-code' : 'current-password') : (OW.autocompletes[keyboard] || 'on');
  if (el.placeholder !== placeholder) el.placeholder = placeholder;
  el.readOnly = !editable;
  if (entry.value !== text || el.value !== text) {
    entry.value = text;
    if (el.value !== text) el.value = text;
  }
  if (focused && !entry.focusAsked && document.activeElement !== el) el.focus({ preventScroll: true });
  if (!focused && entry.focusAsked && document.activeElement === el) el.blur();
  entry.focusAsked = !!focused;
};

OW.setFieldValue = function (id, text) {
  var entry = OW.fields.get(id);
  if (!entry) return;
  entry.value = text;
  entry.el.value = text;
};

OW.focusField = function (id, focused) {
  var entry = OW.fields.get(id);
  if (!entry) return;
  if (focused) entry.el.focus({ preventScroll: true }); else if (document.activeElement === entry.el) entry.el.blur();
};

OW.hideField = function (id) {
  var entry = OW.fields.get(id);
  if (!entry) return;
  if (document.activeElement === entry.el) entry.el.blur();
  entry.el.style.display = 'none';
};

OW.removeField = function (id) {
  var entry = OW.fields.get(id);
  if (!entry) return;
  OW.fields.delete(id);
  entry.el.remove();
};

OW.blurFields = function () {
  var active = document.activeElement;
  if (active && active.classList && active.classList.contains('field')) active.blur();
};

// ---- alerts, activity, links, leaving --------------------------------------------------------

// Open alerts, the topmost last: the one shown. A new alert goes on top; when the shown one is
// answered, the one under it shows. An alert with the title and message of one still open is
// not shown again: the open one comes to the top instead (its one answer is the only one).
OW.alerts = [];

// A double tap's second tap answers nothing its first tap did not mean: for the app's double-tap
// moment (engine::kDoubleTapMs) a pointer's click on an alert that has just come up is ignored
// (the keyboard still answers at once), and so is a touch on the canvas where a box that a
// pointer has just answered stood.
OW.doubleTapMs = 400;
OW.alertShownAt = -Infinity;
OW.answeredBox = null;
OW.inAnsweredBox = function (e) {
  var box = OW.answeredBox;
  if (!box || performance.now() >= box.until) return false;
  return e.clientX >= box.left && e.clientX < box.right && e.clientY >= box.top && e.clientY < box.bottom;
};

OW.showAlert = function (id, title, message, buttons, cancel, preferred) {
  var at = OW.alerts.findIndex(function (a) { return a.id === id || (a.title === title && a.message === message); });
  var alert = at >= 0 ? OW.alerts.splice(at, 1)[0]
                      : { id: id, title: title, message: message, buttons: buttons, cancel: cancel, preferred: preferred };
  OW.alerts.push(alert);
  OW.renderAlert();
};

OW.renderAlert = function () {
  var dialog = document.getElementById('alert');
  var top = OW.alerts[OW.alerts.length - 1];
  if (!top) { if (dialog.open) dialog.close(); return; }
  document.getElementById('alert-title').textContent = top.title;
  document.getElementById('alert-message').textContent = top.message;
  var row = document.getElementById('alert-buttons');
  row.textContent = '';
  top.buttons.forEach(function (label, index) {
    var b = document.createElement('button');
    b.type = 'button';
    b.textContent = label;
    b.addEventListener('click', function (e) {
      var byPointer = e.detail > 0;
      if (byPointer && performance.now() - OW.alertShownAt < OW.doubleTapMs) return;
      OW.chooseAlert(top, index, byPointer);
    });
    row.appendChild(b);
    if (index === top.preferred) b.autofocus = true;
  });
  OW.blurFields();
  OW.alertShownAt = performance.now();
  if (!dialog.open) dialog.showModal();
  var preferred = row.children[top.preferred];
  if (preferred) preferred.focus();
};

OW.chooseAlert = function (alert, index, byPointer) {
  var at = OW.alerts.indexOf(alert);
  if (at < 0) return;
  if (byPointer) {
    var r = document.getElementById('alert').getBoundingClientRect();
    OW.answeredBox = { left: r.left, top: r.top, right: r.right, bottom: r.bottom, until: performance.now() + OW.doubleTapMs };
  }
  OW.alerts.splice(at, 1);
  OW.renderAlert();
  _web_alert_chosen(alert.id, index);
};

OW.cancelAlert = function () {
  var top = OW.alerts[OW.alerts.length - 1];
  if (top) OW.chooseAlert(top, Math.max(0, Math.min(top.cancel, top.buttons.length - 1)));
};

OW.openUrl = function (url) {
  if (!/^https?:\/\//i.test(url)) return;
  window.open(url, '_blank', 'noopener');
};

OW.exit = function () {
  setTimeout(function () {
    _web_exit();
    OW.exited = true;
    OW.persistNow();
    document.body.classList.add('ended');
    // Back past the page's own entry: to where the app was opened from, if anything.
    var steps = history.state && history.state.orvani === 'app' ? 2 : 1;
    if (history.length > steps) history.go(-steps);
    window.close();
  }, 0);
};

// ---- requests and downloads ------------------------------------------------------------------

// The page asks its own origin: the path and query of the address, whatever its host.
OW.sameOrigin = function (url) {
  try { var u = new URL(url, location.href); return u.pathname + u.search; } catch (e) { return url; }
};

OW.requestDone = function (id, completed, status, bytes, error) {
  _web_request_done(id, completed, status, bytes ? OW.newBytes(bytes) : 0, bytes ? bytes.length : 0,
    OW.newString(error || ''));
};

OW.request = function (id, method, url, headers, body, timeoutMs, upload) {
  var path = OW.sameOrigin(url);
  var timeout = timeoutMs > 0 ? timeoutMs : 30000;
  if (upload) {
    // Uploads go by XMLHttpRequest: fetch reports no progress of what it sends.
    var form = new FormData();
    var bytes;
    try { bytes = FS.readFile(upload.path); } catch (e) {
      setTimeout(function () { OW.requestDone(id, 0, 0, null, 'cannot read ' + upload.path); }, 0);
      return;
    }
    form.append(upload.field, new Blob([bytes], { type: upload.type }), upload.name);
    var xhr = new XMLHttpRequest();
    xhr.open(method, path);
    xhr.timeout = timeout;
    xhr.responseType = 'arraybuffer';
    headers.forEach(function (h) {
      if (h[0].toLowerCase() === 'content-type') return;
      try { xhr.setRequestHeader(h[0], h[1]); } catch (e) {}
    });
    xhr.upload.onprogress = function (e) { _web_request_progress(id, e.loaded, e.lengthComputable ? e.total : 0); };
    xhr.onload = function () { OW.requestDone(id, 1, xhr.status, new Uint8Array(xhr.response || new ArrayBuffer(0))); };
    xhr.onerror = function () { OW.requestDone(id, 0, 0, null, 'no connection'); };
    xhr.ontimeout = function () { OW.requestDone(id, 0, 0, null, 'timed out'); };
    xhr.send(form);
    return;
  }
  var controller = new AbortController();
  var timer = setTimeout(function () { controller.abort(); }, timeout);
  var init = { method: method, headers: headers, signal: controller.signal, credentials: 'same-origin', redirect: 'follow' };
  if (method !== 'GET' && method !== 'HEAD') init.body = body;
  fetch(path, init).then(function (reply) {
    return reply.arrayBuffer().then(function (buffer) {
      clearTimeout(timer);
      OW.requestDone(id, 1, reply.status, new Uint8Array(buffer));
    });
  }).catch(function (e) {
    clearTimeout(timer);
    OW.requestDone(id, 0, 0, null, controller.signal.aborted ? 'timed out' : String(e && e.message || e));
  });
};

OW.download = function (id, url, target) {
  setTimeout(function () { _web_download(id, 0, 0); }, 0);
  fetch(OW.sameOrigin(url), { credentials: 'same-origin' }).then(function (reply) {
    if (!reply.ok) throw new Error('status ' + reply.status);
    return reply.arrayBuffer();
  }).then(function (buffer) {
    // Written whole or not at all: a reader never sees half a file.
    var part = target + '.part';
    FS.writeFile(part, new Uint8Array(buffer));
    FS.rename(part, target);
    _web_download(id, 2, 0);
  }).catch(function () { _web_download(id, 2, 1); });
};

// ---- the documents folder in the browser's storage ------------------------------------------

OW.persistTimer = null;
OW.persisting = false;
OW.persistAgain = false;
OW.persist = function () {
  if (OW.persistTimer) return;
  OW.persistTimer = setTimeout(function () { OW.persistTimer = null; OW.persistNow(); }, 250);
};
OW.persistNow = function () {
  if (typeof FS === 'undefined' || !OW.mounted) return;
  if (OW.persisting) { OW.persistAgain = true; return; }
  OW.persisting = true;
  FS.syncfs(false, function (err) {
    OW.persisting = false;
    if (err) console.warn('storage: ' + err);
    if (OW.persistAgain) { OW.persistAgain = false; OW.persistNow(); }
  });
};

// ---- protected storage: the PIN under a key that never leaves the browser --------------------

OW.secretQueue = Promise.resolve();
OW.secretDb = null;
OW.openSecrets = function () {
  if (OW.secretDb) return OW.secretDb;
  OW.secretDb = new Promise(function (resolve, reject) {
    var open = indexedDB.open('orvani-protected', 1);
    open.onupgradeneeded = function () {
      open.result.createObjectStore('keys');
      open.result.createObjectStore('values');
    };
    open.onsuccess = function () { resolve(open.result); };
    open.onerror = function () { reject(open.error); };
  });
  return OW.secretDb;
};
OW.idb = function (db, store, mode, act) {
  return new Promise(function (resolve, reject) {
    var tx = db.transaction(store, mode);
    var req = act(tx.objectStore(store));
    tx.oncomplete = function () { resolve(req && req.result); };
    tx.onerror = tx.onabort = function () { reject(tx.error); };
  });
};
// The AES-GCM key, made once and kept in IndexedDB as a non-extractable CryptoKey: the page can
// use it but never read it.
OW.secretKey = function (db) {
  return OW.idb(db, 'keys', 'readonly', function (s) { return s.get('pin'); }).then(function (key) {
    if (key) return key;
    return crypto.subtle.generateKey({ name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']).then(function (made) {
      return OW.idb(db, 'keys', 'readwrite', function (s) { return s.put(made, 'pin'); }).then(function () { return made; });
    });
  });
};
OW.secret = function (id, op, key, value) {
  var work = function () {
    if (!window.crypto || !crypto.subtle || !window.indexedDB) throw new Error('no protected storage');
    return OW.openSecrets().then(function (db) {
      if (op === 2) return OW.idb(db, 'values', 'readwrite', function (s) { return s.delete(key); }).then(function () { return [1, 0, '']; });
      return OW.secretKey(db).then(function (cryptoKey) {
        if (op === 1) {
          var iv = crypto.getRandomValues(new Uint8Array(12));
          return crypto.subtle.encrypt({ name: 'AES-GCM', iv: iv }, cryptoKey, new TextEncoder().encode(value)).then(function (sealed) {
            return OW.idb(db, 'values', 'readwrite', function (s) { return s.put({ iv: iv, sealed: sealed }, key); });
          }).then(function () { return [1, 0, '']; });
        }
        return OW.idb(db, 'values', 'readonly', function (s) { return s.get(key); }).then(function (stored) {
          if (!stored) return [1, 0, ''];
          return crypto.subtle.decrypt({ name: 'AES-GCM', iv: stored.iv }, cryptoKey, stored.sealed).then(function (plain) {
            return [1, 1, new TextDecoder().decode(plain)];
          });
        });
      });
    });
  };
  OW.secretQueue = OW.secretQueue.then(work).then(function (r) {
    _web_secret_done(id, r[0], r[1], OW.newString(r[2]));
  }, function (e) {
    console.warn('protected storage: ' + (e && e.message || e));
    _web_secret_done(id, 0, 0, 0);
  });
};

// ---- position --------------------------------------------------------------------------------

OW.watch = null;
OW.position = function (on) {
  if (OW.watch !== null) { navigator.geolocation.clearWatch(OW.watch); OW.watch = null; }
  if (!on) return;
  if (!navigator.geolocation) { setTimeout(function () { _web_position(0, 0, 0); }, 0); return; }
  // No permission or no fix: a report without a fix, which the app answers with its GPS alert.
  OW.watch = navigator.geolocation.watchPosition(function (p) {
    _web_position(1, p.coords.latitude, p.coords.longitude);
  }, function () { _web_position(0, 0, 0); }, { enableHighAccuracy: true, maximumAge: 5000, timeout: 20000 });
};

// ---- the photo library -----------------------------------------------------------------------

OW.photoWaiting = null;  // {id, path}
OW.pickPhoto = function (id, path) {
  var input = document.getElementById('photo');
  if (OW.photoWaiting) OW.photoAnswered(false);
  OW.photoWaiting = { id: id, path: path };
  input.value = '';
  if (OW.tour) { OW.tour.photoAsked(); return; }
  input.click();
};

// answer: 1 chosen, 0 nothing chosen, 2 a file chosen that could not be used as a picture.
OW.photoAnswered = function (answer) {
  var waiting = OW.photoWaiting;
  OW.photoWaiting = null;
  if (waiting) _web_photo_done(waiting.id, answer === true ? 1 : answer === 2 ? 2 : 0);
};

// The chosen picture the way up its EXIF says, its longer side at most 1280 pixels, as JPEG.
OW.photoChosen = function (file) {
  var waiting = OW.photoWaiting;
  if (!waiting) return;
  if (!file) { OW.photoAnswered(false); return; }
  createImageBitmap(file, { imageOrientation: 'from-image' }).then(function (bitmap) {
    var scale = Math.min(1, 1280 / Math.max(bitmap.width, bitmap.height));
    var canvas = document.createElement('canvas');
    canvas.width = Math.max(1, Math.round(bitmap.width * scale));
    canvas.height = Math.max(1, Math.round(bitmap.height * scale));
    var c = canvas.getContext('2d');
    c.imageSmoothingQuality = 'high';
    c.drawImage(bitmap, 0, 0, canvas.width, canvas.height);
    return new Promise(function (resolve) { canvas.toBlob(resolve, 'image/jpeg', 0.9); });
  }).then(function (blob) {
    if (!blob) throw new Error('no picture');
    return blob.arrayBuffer();
  }).then(function (buffer) {
    if (OW.photoWaiting !== waiting) return;
    var part = waiting.path + '.part';
    FS.writeFile(part, new Uint8Array(buffer));
    FS.rename(part, waiting.path);
    OW.photoAnswered(true);
  }).catch(function (e) {
    console.warn('photo: ' + (e && e.message || e));
    if (OW.photoWaiting === waiting) OW.photoAnswered(2);
  });
};

OW.setUpPhotoInput = function () {
  var input = document.getElementById('photo');
  input.addEventListener('change', function () {
    OW.photoGotFile = !!(input.files && input.files.length);
    OW.photoChosen(input.files && input.files[0]);
  });
  input.addEventListener('cancel', function () { OW.photoAnswered(false); });
};

// ---- the tour's calls (tour_host.cpp) ----------------------------------------------------------

OW.tourPick = null;  // the tour's choice for the open pick, or else the next one
OW.tourAnswer = function (id, ok, text) { if (id) _web_tour_answer(id, ok ? 1 : 0, OW.newString(text || '')); };
OW.harness = function (name) {
  var t = globalThis.orvaniTour;
  if (!t || typeof t[name] !== 'function') throw new Error('the harness has no orvaniTour.' + name + '()');
  return t[name].bind(t);
};
OW.tourTryPick = function () {
  if (!OW.photoWaiting || OW.tourPick === null) return;
  var file = OW.tourPick;
  OW.tourPick = null;
  OW.photoGotFile = false;
  Promise.resolve().then(function () { return OW.harness('pick')(file); }).then(function () {
    if (OW.photoGotFile) return;
    if (file === 'cancel') { OW.photoAnswered(false); return; }
    // A harness that answers the file chooser instead of setting the input's files: the chooser
    // opens (where the browser lets a page open it without the agent's own tap).
    document.getElementById('photo').click();
  }, function (e) {
    console.warn('tour: pick ' + file + ': ' + (e && e.message || e));
    OW.photoAnswered(false);
  });
};
OW.tourCall = function (id, op, a, b, text) {
  var answer = function (ok, t) { OW.tourAnswer(id, ok, t); };
  var fail = function (e) { answer(false, String(e && e.message || e)); };
  var ask = function (name, args) {
    return Promise.resolve().then(function () { return OW.harness(name).apply(null, args); });
  };
  switch (op) {
    case 0: setTimeout(function () { answer(true); }, a); break;
    case 1: ask('position', text === 'none' ? [null, null] : [a, b]).then(function () { answer(true); }, fail); break;
    case 2: OW.tourPick = text; setTimeout(function () { answer(true); OW.tourTryPick(); }, 0); break;
    case 3: ask('readFile', [text]).then(function (t) { answer(true, String(t)); }, fail); break;
    case 4: {
      // {name, texts}: the shot's name and what it must show in writing. The frame that the
      // engine painted last is on the screen before the picture is taken.
      var shot = JSON.parse(text);
      requestAnimationFrame(function () {
        requestAnimationFrame(function () { ask('shot', [shot.name, shot.texts]).then(function () { answer(true); }, fail); });
      });
      break;
    }
    case 5:
      try { OW.harness('done')(!!a, text); } catch (e) { console.error(String(e)); }
      break;
    case 6: {
      var top = OW.alerts[OW.alerts.length - 1];
      if (top) setTimeout(function () { OW.chooseAlert(top, a); }, 0);
      break;
    }
    case 7: setTimeout(function () { if (OW.alerts.length) OW.cancelAlert(); else OW.back(); }, 0); break;
    case 8: console.log('tour: ' + text); break;
  }
};

// ---- start -----------------------------------------------------------------------------------

OW.tourUrl = function () {
  try { return new URLSearchParams(location.search).get('tour'); } catch (e) { return null; }
};

Module.noInitialRun = false;
Module.print = function (line) { console.log(line); };
Module.printErr = function (line) { console.warn(line); };
Module.preRun = (Module.preRun || []).concat([function () {
  FS.mkdir('/persist');
  FS.mount(IDBFS, {}, '/persist');
  addRunDependency('persist');
  FS.syncfs(true, function (err) {
    if (err) console.warn('storage: ' + err);
    OW.mounted = true;
    removeRunDependency('persist');
  });
  FS.mkdir('/caches');
}]);
Module.onRuntimeInitialized = function () {
  OW.setUpCanvas();
  OW.setUpInput();
  OW.setUpPhotoInput();
  var fonts = document.fonts ? Promise.all([document.fonts.load('16px Loma'), document.fonts.load('bold 16px Loma')]) : Promise.resolve();
  var url = OW.tourUrl();
  var script = url ? fetch(url).then(function (r) { if (!r.ok) throw new Error('tour ' + url + ': ' + r.status); return r.text(); }) : Promise.resolve('');
  Promise.all([fonts.catch(function () {}), script]).then(function (r) {
    OW.started = true;
    if (url) {
      OW.tour = { photoAsked: OW.tourTryPick, painted: function () {} };
      // Screenshots that do not change with the moment of the shot: the spinner holds still.
      document.body.classList.add('touring');
    }
    _web_start(OW.newString(r[1]), OW.newString(url || ''));
    requestAnimationFrame(OW.loop);
  }, function (e) {
    console.error(String(e));
    if (globalThis.orvaniTour && globalThis.orvaniTour.done) globalThis.orvaniTour.done(false, String(e));
  });
};
