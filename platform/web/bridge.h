// The calls from C++ into the page's script (library.js) and the events from the page into C++
// (the web_* functions, exported to the script). Strings cross as UTF-8, numbers as doubles;
// a completion names the callback it is for by the number that the call gave it.
#pragma once

#include <cstdint>

extern "C" {

// The canvas, in device pixels, at the page's pixel ratio.
double orvani_js_canvas_width();
double orvani_js_canvas_height();
double orvani_js_pixel_ratio();
void orvani_js_log(const char* line);

// Painting one frame: the calls between begin and end bring the canvas up to date. Coordinates
// are device pixels: every object's own box goes through (sx, 0, 0, sy, tx, ty).
void orvani_js_begin_frame();
// Moves the pixels that land on (x, y, width, height) by (dx, dy): they come from there less
// the move.
void orvani_js_move(int x, int y, int width, int height, int dx, int dy);
// Between begin and end: the objects' calls paint, bottom first, the area's pixels afresh (on
// black) and nothing outside them.
void orvani_js_area_begin(int x, int y, int width, int height);
void orvani_js_area_end();
void orvani_js_clip(double x, double y, double width, double height);
void orvani_js_unclip();
void orvani_js_rect(double sx, double sy, double tx, double ty, double x, double y, double width, double height,
                    const double* fill, const double* stroke, double strokeWidth, double radius, double alpha);
void orvani_js_text(double sx, double sy, double tx, double ty, double x, double y, const char* text,
                    const char* family, int bold, double size, double wrapWidth, int maxLines, int align,
                    const double* color, double alpha);
// Which decoded picture the script draws for `file` (masked by `mask` when not empty): a number
// that changes when the picture does, 0 while it (or the mask) is not decoded yet (a frame is
// asked for when it is) or cannot be.
double orvani_js_picture_version(const char* file, const char* mask);
void orvani_js_image(double sx, double sy, double tx, double ty, double x, double y, double width, double height,
                     const char* file, const char* mask, double maskWidth, double maskHeight, double alpha);
void orvani_js_map(double sx, double sy, double tx, double ty, double x, double y, double width, double height,
                   double latitude, double longitude, int zoom, int hasMarker, double markerLatitude,
                   double markerLongitude, double alpha);
// A shown field whose input is not over the canvas (something drawn above covers it, or a clip
// cuts it), drawn as its input would look: its text (dots when secure) or faint placeholder.
void orvani_js_field_paint(double sx, double sy, double tx, double ty, double x, double y, double width,
                           double height, const char* text, int placeholder, double fontSize, int align,
                           const double* color, int background, int multiline, double alpha);
void orvani_js_end_frame();

// Text measured as painted: width and height written to out[0], out[1].
void orvani_js_measure(const char* text, const char* family, int bold, double size, double wrapWidth, int maxLines,
                       double* out);

// Native fields: HTML inputs over the canvas, by the number the platform gave each field.
void orvani_js_field_show(int id, int multiline, double x, double y, double width, double height,
                          const char* text, const char* placeholder, double fontSize, int align,
                          const double* color, int background, int secure, int editable, int keyboard, int focused);
void orvani_js_field_hide(int id);
// Gives the input the keyboard focus, or takes it away.
void orvani_js_field_focus(int id, int focused);
// Puts the input's text back to what the field kept of the agent's typing.
void orvani_js_field_value(int id, const char* text);
void orvani_js_field_remove(int id);

// Native user interface.
void orvani_js_alert(int id, const char* title, const char* message, const char* buttonsJson, int cancelButton,
                     int defaultButton);
void orvani_js_activity(int shown);
void orvani_js_open_url(const char* url);
void orvani_js_exit();

// Network: completions arrive as web_request_done / web_request_progress.
void orvani_js_request(int id, const char* method, const char* url, const char* headersJson, const char* body,
                       int bodyLength, int timeoutMs, const char* uploadField, const char* uploadName,
                       const char* uploadType, const char* uploadPath);
void orvani_js_download(int id, const char* url, const char* path);

// Protected storage, in the order called; completions arrive as web_secret_done.
void orvani_js_secret(int id, int op, const char* key, const char* value);

// Position: reports arrive as web_position.
void orvani_js_position(int on);

// The photo library: web_photo_done when the agent chose (1), cancelled (0) or chose a file
// that is no usable picture (2).
void orvani_js_pick_photo(int id, const char* path);

// The tour's calls to the page (tour_host.h): `op` says which; an answer comes back as
// web_tour_answer(id, ok, text).
void orvani_js_tour(int id, int op, double a, double b, const char* text);

// Asks the page for a frame soon (something changed outside the engine's own clock).
void orvani_js_want_frame();
// Writes the documents folder to the browser's storage soon.
void orvani_js_persist();
}
