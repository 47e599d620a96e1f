// The page's functions that C++ calls (bridge.h): each hands its arguments to pre.js's OW.
mergeInto(LibraryManager.library, {
  orvani_js_canvas_width: function () { return OW.pixelWidth; },
  orvani_js_canvas_height: function () { return OW.pixelHeight; },
  orvani_js_pixel_ratio: function () { return OW.dpr; },
  orvani_js_log: function (line) { console.log(UTF8ToString(line)); },

  orvani_js_begin_frame: function () {},
  orvani_js_move: function (x, y, w, h, dx, dy) { OW.movePixels(x, y, w, h, dx, dy); },
  orvani_js_area_begin: function (x, y, w, h) {
    var ctx = OW.ctx;
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.beginPath();
    ctx.rect(x, y, w, h);
    ctx.clip();
    ctx.fillStyle = '#000';
    ctx.fillRect(x, y, w, h);
  },
  orvani_js_area_end: function () { OW.ctx.restore(); },
  orvani_js_picture_version: function (file, mask) { return OW.pictureVersion(UTF8ToString(file), UTF8ToString(mask)); },
  orvani_js_clip: function (x, y, w, h) {
    var ctx = OW.ctx;
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.beginPath();
    ctx.rect(x, y, w, h);
    ctx.clip();
  },
  orvani_js_unclip: function () { OW.ctx.restore(); },
  orvani_js_rect: function (sx, sy, tx, ty, x, y, w, h, fill, stroke, strokeWidth, radius, alpha) {
    OW.drawRect(sx, sy, tx, ty, x, y, w, h, fill, stroke, strokeWidth, radius, alpha);
  },
  orvani_js_text: function (sx, sy, tx, ty, x, y, text, family, bold, size, wrap, maxLines, align, color, alpha) {
    OW.drawText(sx, sy, tx, ty, x, y, UTF8ToString(text), UTF8ToString(family), bold, size, wrap, maxLines, align, color,
                alpha);
  },
  orvani_js_image: function (sx, sy, tx, ty, x, y, w, h, file, mask, maskW, maskH, alpha) {
    OW.drawImage(sx, sy, tx, ty, x, y, w, h, UTF8ToString(file), OW.str(mask), maskW, maskH, alpha);
  },
  orvani_js_map: function (sx, sy, tx, ty, x, y, w, h, lat, lon, zoom, hasMarker, mlat, mlon, alpha) {
    OW.drawMap(sx, sy, tx, ty, x, y, w, h, lat, lon, zoom, hasMarker, mlat, mlon, alpha);
  },
  orvani_js_field_paint: function (sx, sy, tx, ty, x, y, w, h, text, placeholder, fontSize, align, color, background,
                                   multiline, alpha) {
    OW.paintField(sx, sy, tx, ty, x, y, w, h, UTF8ToString(text), placeholder, fontSize, align, color, background,
                  multiline, alpha);
  },
  orvani_js_end_frame: function () {
    OW.framePainted = true;
    if (OW.tour) OW.tour.painted();
  },

  orvani_js_measure: function (text, family, bold, size, wrap, maxLines, out) {
    var laid = OW.layout(UTF8ToString(text), UTF8ToString(family), bold, size, wrap, maxLines);
    HEAPF64[out >> 3] = laid.width;
    HEAPF64[(out >> 3) + 1] = laid.height;
  },

  orvani_js_field_show: function (id, multiline, x, y, w, h, text, placeholder, fontSize, align, color, background,
                                  secure, editable, keyboard, focused) {
    OW.showField(id, multiline, x, y, w, h, UTF8ToString(text), UTF8ToString(placeholder), fontSize, align, color,
                 background, secure, editable, keyboard, focused);
  },
  orvani_js_field_hide: function (id) { OW.hideField(id); },
  orvani_js_field_value: function (id, text) { OW.setFieldValue(id, UTF8ToString(text)); },
  orvani_js_field_remove: function (id) { OW.removeField(id); },
  orvani_js_field_focus: function (id, focused) { OW.focusField(id, focused); },
  orvani_js_tour: function (id, op, a, b, text) { OW.tourCall(id, op, a, b, UTF8ToString(text)); },

  orvani_js_alert: function (id, title, message, buttons, cancel, preferred) {
    OW.showAlert(id, UTF8ToString(title), UTF8ToString(message), JSON.parse(UTF8ToString(buttons)), cancel, preferred);
  },
  orvani_js_activity: function (shown) { document.getElementById('activity').hidden = !shown; },
  orvani_js_open_url: function (url) { OW.openUrl(UTF8ToString(url)); },
  orvani_js_exit: function () { OW.exit(); },

  orvani_js_request: function (id, method, url, headers, body, length, timeoutMs, field, name, type, path) {
    var upload = path ? { field: UTF8ToString(field), name: UTF8ToString(name), type: UTF8ToString(type),
                          path: UTF8ToString(path) } : null;
    OW.request(id, UTF8ToString(method), UTF8ToString(url), JSON.parse(UTF8ToString(headers)),
               HEAPU8.slice(body, body + length), timeoutMs, upload);
  },
  orvani_js_download: function (id, url, path) { OW.download(id, UTF8ToString(url), UTF8ToString(path)); },
  orvani_js_secret: function (id, op, key, value) { OW.secret(id, op, UTF8ToString(key), UTF8ToString(value)); },
  orvani_js_position: function (on) { OW.position(on); },
  orvani_js_pick_photo: function (id, path) { OW.pickPhoto(id, UTF8ToString(path)); },
  orvani_js_want_frame: function () { OW.wantFrame(); },
  orvani_js_persist: function () { OW.persist(); },
});
