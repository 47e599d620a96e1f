#include "keyboard_panel.h"

#include "text_layout.h"

#include "engine/platform.h"

#include <QMouseEvent>
#include <QPainterPath>

#include <algorithm>

namespace qtplatform {

namespace {

using Action = PanelKey::Action;

// A phone's light keyboard.
const QColor kPanel(209, 212, 217);
const QColor kKey(255, 255, 255);
const QColor kSpecialKey(172, 179, 188);
const QColor kKeyShadow(137, 139, 143);
const QColor kInk(0, 0, 0);

// In content points. It is also how far outside a key's box a click still counts for that key.
constexpr double kGap = 6;
constexpr double kRowGap = 8;

// One key of a row, its width in units of the row.
struct Cell {
    QString label;
    double units = 1;
    Action action = Action::Type;
    QString text;
    QString subLabel;
};

// The label doubles as the text entered, so a key drawn as a capital types one.
Cell typing(const QString& label, const QString& subLabel = {}) { return {label, 1, Action::Type, label, subLabel}; }
// The label must not be empty even where an icon is painted instead, because the layout drops
// cells without one.
Cell special(const char* label, double units, Action action, const QString& text = {}) {
    return {QString::fromLatin1(label), units, action, text, {}};
}

std::vector<std::vector<Cell>> keypadRows() {
    const char* letters[] = {"", "ABC", "DEF", "GHI", "JKL", "MNO", "PQRS", "TUV", "WXYZ"};
    std::vector<std::vector<Cell>> rows(3);
    // Digit 7, for example, goes to row (7 - 1) / 3 = 2 with letters[6], "PQRS". The empty first
    // entry leaves 1 without letters, so it is painted like 0.
    for (int digit = 1; digit <= 9; ++digit)
        rows[(digit - 1) / 3].push_back(typing(QString::number(digit), QString::fromLatin1(letters[digit - 1])));
    // The empty cell bottom left is no key.
    rows.push_back({special("", 1, Action::Type), typing("0"), special("delete", 1, Action::Backspace)});
    return rows;
}

std::vector<std::vector<Cell>> dialPadRows() {
    auto rows = keypadRows();
    rows[0].push_back(typing("-"));
    rows[1].push_back(special("space", 1, Action::Type, " "));
    rows[2].push_back(special("delete", 1, Action::Backspace));
    // Replaces the keypad's bottom row, whose delete key has moved up a row. With return two units
    // wide, this row adds up to four like the others.
    rows[3] = {typing("+"), typing("0"), special("return", 2, Action::Return)};
    return rows;
}

// A key that goes to another page of the letters keyboards.
Cell pageKey(const char* label, double units) { return {QString::fromUtf8(label), units, Action::Page, {}, {}}; }

// A key for each character of `keys` (UTF-8); a Thai mark that sits on a letter is drawn on a
// dotted circle, as phones draw it.
std::vector<Cell> keyRow(const char* keys) {
    std::vector<Cell> cells;
    for (const QChar c : QString::fromUtf8(keys)) {
        const bool mark = c.category() == QChar::Mark_NonSpacing;
        cells.push_back({mark ? QString(QChar(0x25CC)) + c : QString(c), 1, Action::Type, QString(c), {}});
    }
    return cells;
}

// The bottom row: the page keys, then the keys every page shares.
std::vector<Cell> bottomRow(engine::Keyboard keyboard, KeyPage page) {
    const bool email = keyboard == engine::Keyboard::Email;
    const bool thai = keyboard == engine::Keyboard::Default;
    std::vector<Cell> row;
    if (page != KeyPage::Symbols) row.push_back(pageKey("123", 1.5));
    if (page != KeyPage::Letters) row.push_back(pageKey("ABC", 1.5));
    if (thai && page != KeyPage::Thai) row.push_back(pageKey("ไทย", 1.5));
    const QString extra = email ? QStringLiteral("@") : QStringLiteral(",");
    row.push_back({extra, 1, Action::Type, extra, {}});
    row.push_back(special("space", 4, Action::Type, " "));
    row.push_back({QStringLiteral("."), 1, Action::Type, QStringLiteral("."), {}});
    row.push_back(special("return", 2, Action::Return));
    return row;
}

std::vector<std::vector<Cell>> letterRows(engine::Keyboard keyboard, bool shifted, KeyPage page) {
    std::vector<std::vector<Cell>> rows;
    if (page == KeyPage::Thai) {
        // The Thai typewriter layout of phones, its upper layer under shift.
        rows = shifted ? std::vector{keyRow("+๑๒๓๔ู฿๕๖๗๘๙"), keyRow("๐\"ฎฑธํ๊ณฯญฐ,ฅ"), keyRow("ฤฆฏโฌ็๋ษศซ."),
                                     keyRow("()ฉฮฺ์?ฒฬฦ")}
                       : std::vector{keyRow("ๅ/-ภถุึคตจขช"), keyRow("ๆไำพะัีรนยบลฃ"), keyRow("ฟหกดเ้่าสวง"),
                                     keyRow("ผปแอิืทมใฝ")};
    } else if (page == KeyPage::Symbols) {
        rows = shifted ? std::vector{keyRow("[]{}#%^*+="), keyRow("_\\|~<>€£¥•"), keyRow(".,?!'")}
                       : std::vector{keyRow("1234567890"), keyRow("-/:;()$&@\""), keyRow(".,?!'")};
    } else {
        auto row = [shifted](const char* letters) {
            std::vector<Cell> cells;
            for (const char* c = letters; *c; ++c) {
                const QString letter(QChar::fromLatin1(*c));
                cells.push_back(typing(shifted ? letter.toUpper() : letter));
            }
            return cells;
        };
        rows = {row("qwertyuiop"), row("asdfghjkl"), row("zxcvbnm")};
    }
    auto& last = rows.back();
    // On the symbols page shift goes to the second set of symbols, as a phone's "#+=" does.
    last.insert(last.begin(), page == KeyPage::Symbols ? special(shifted ? "123" : "#+=", 1.5, Action::Shift)
                                                       : special("shift", 1.5, Action::Shift));
    last.push_back(special("delete", 1.5, Action::Backspace));
    rows.push_back(bottomRow(keyboard, page));
    return rows;
}

bool isKeypad(engine::Keyboard keyboard) {
    return keyboard == engine::Keyboard::Number || keyboard == engine::Keyboard::Phone;
}

void drawLabel(QPainter& p, const QString& text, double size, bool bold, QPointF centre) {
    if (text.isEmpty()) return;
    const LaidOutText& laid = cachedLayout(text.toStdString(), {bold ? engine::Font::systemBold() : engine::Font::system(), size});
    p.setPen(kInk);
    drawLaidOut(p, laid, centre - QPointF(laid.size.width() / 2, laid.size.height() / 2));
}

// Shift, delete and return as the outlines phones draw, in a box of `size` points around `c`.
void drawIcon(QPainter& p, Action action, QPointF c, double size) {
    const double h = size / 2;
    QPainterPath path;
    if (action == Action::Shift) {
        path.moveTo(c.x(), c.y() - h);
        path.lineTo(c.x() + h, c.y());
        path.lineTo(c.x() + h / 2, c.y());
        path.lineTo(c.x() + h / 2, c.y() + h);
        path.lineTo(c.x() - h / 2, c.y() + h);
        path.lineTo(c.x() - h / 2, c.y());
        path.lineTo(c.x() - h, c.y());
        path.closeSubpath();
    } else if (action == Action::Backspace) {
        // A tag pointing left, 1.2 times as wide as `size`; the two open lines after it form the
        // cross inside.
        path.moveTo(c.x() - h * 1.2, c.y());
        path.lineTo(c.x() - h * 0.5, c.y() - h * 0.8);
        path.lineTo(c.x() + h * 1.2, c.y() - h * 0.8);
        path.lineTo(c.x() + h * 1.2, c.y() + h * 0.8);
        path.lineTo(c.x() - h * 0.5, c.y() + h * 0.8);
        path.closeSubpath();
        path.moveTo(c.x() - h * 0.05, c.y() - h * 0.35);
        path.lineTo(c.x() + h * 0.65, c.y() + h * 0.35);
        path.moveTo(c.x() + h * 0.65, c.y() - h * 0.35);
        path.lineTo(c.x() - h * 0.05, c.y() + h * 0.35);
    }
    QPen pen(kInk, 1.4);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

}  // namespace

double KeyboardLayout::heightShare(engine::Keyboard keyboard) {
    return engine::phoneKeyboardShare(keyboard);
}

KeyPage KeyboardLayout::firstPage(engine::Keyboard keyboard) {
    return keyboard == engine::Keyboard::Default ? KeyPage::Thai : KeyPage::Letters;
}

KeyboardLayout KeyboardLayout::of(engine::Keyboard keyboard, engine::Size content, bool shifted,
                                  std::optional<KeyPage> page) {
    KeyboardLayout layout;
    layout.keyboard = keyboard;
    layout.page = page.value_or(firstPage(keyboard));
    if (layout.page == KeyPage::Thai && keyboard != engine::Keyboard::Default) layout.page = firstPage(keyboard);
    const double height = content.height * heightShare(keyboard);
    layout.panel = QRectF(0, content.height - height, content.width, height);

    const auto rows = keyboard == engine::Keyboard::Number ? keypadRows()
                      : keyboard == engine::Keyboard::Phone ? dialPadRows()
                                                            : letterRows(keyboard, shifted, layout.page);
    // The widest row sets the unit; narrower rows are centred (the middle row of letters).
    double units = 0;
    for (const auto& row : rows) {
        double sum = 0;
        for (const Cell& cell : row) sum += cell.units;
        units = std::max(units, sum);
    }
    const double unit = (content.width - kGap) / units;
    const double rowHeight = (height - kRowGap) / static_cast<double>(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        double sum = 0;
        for (const Cell& cell : rows[r]) sum += cell.units;
        double x = kGap / 2 + (units - sum) * unit / 2;
        const double y = layout.panel.top() + kRowGap + rowHeight * static_cast<double>(r);
        for (const Cell& cell : rows[r]) {
            const QRectF box(x + kGap / 2, y, cell.units * unit - kGap, rowHeight - kRowGap);
            x += cell.units * unit;
            if (cell.label.isEmpty()) continue;
            KeyPage target = KeyPage::Letters;
            if (cell.action == Action::Page)
                target = cell.label == QStringLiteral("123") ? KeyPage::Symbols
                         : cell.label == QStringLiteral("ABC") ? KeyPage::Letters
                                                               : KeyPage::Thai;
            layout.keys.push_back({cell.label, cell.subLabel, cell.action, cell.text, box, target});
        }
    }
    return layout;
}

// The result points into this layout's keys, so it must not outlive the layout.
const PanelKey* KeyboardLayout::keyAt(engine::Point at) const {
    // Between two keys the nearer one takes the click, as a phone's keyboard does.
    const PanelKey* nearest = nullptr;
    double best = 0;
    const QPointF p(at.x, at.y);
    if (!panel.contains(p)) return nullptr;
    for (const PanelKey& key : keys) {
        const QPointF d = key.box.center() - p;
        // Zero inside the box, otherwise the horizontal and vertical overshoots added up: 4 points
        // off both ways counts as 8, which is too far. On a tie the earlier key stays.
        const double distance = std::max(0.0, std::abs(d.x()) - key.box.width() / 2) +
                                std::max(0.0, std::abs(d.y()) - key.box.height() / 2);
        if (!nearest || distance < best) {
            nearest = &key;
            best = distance;
        }
    }
    // A click beside the shorter middle row of letters can be further than this from all keys and
    // gives null. With no keys, `nearest` is still null.
    return best <= kGap ? nearest : nullptr;
}

const PanelKey* KeyboardLayout::keyLabelled(const QString& label) const {
    auto it = std::find_if(keys.begin(), keys.end(), [&](const PanelKey& key) {
        return key.label.compare(label, Qt::CaseInsensitive) == 0;
    });
    if (it == keys.end())
        it = std::find_if(keys.begin(), keys.end(), [&](const PanelKey& key) {
            return key.action == Action::Type && key.text == label;
        });
    return it == keys.end() ? nullptr : &*it;
}

QColor keyLabelInk() { return kInk; }

void paintKeyboard(QPainter& p, const KeyboardLayout& layout) {
    p.save();
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.fillRect(layout.panel, kPanel);
    const bool keypad = isKeypad(layout.keyboard);
    for (const PanelKey& key : layout.keys) {
        // Keys that type are white; shift, delete and return grey, but a keypad's delete is bare.
        const bool types = key.action == Action::Type;
        p.setPen(Qt::NoPen);
        if (!(keypad && key.action == Action::Backspace)) {
            p.setBrush(kKeyShadow);
            p.drawRoundedRect(key.box.translated(0, 1), 5, 5);
            p.setBrush(types ? kKey : kSpecialKey);
            p.drawRoundedRect(key.box, 5, 5);
        }
        const QPointF centre = key.box.center();
        const double h = key.box.height();
        // The symbols page names its shift ("#+=", "123"); the letters draw the arrow.
        if ((key.action == Action::Shift && key.label == QStringLiteral("shift")) || key.action == Action::Backspace) {
            drawIcon(p, key.action, centre, std::min(h, key.box.width()) * 0.4);
        } else if (!key.subLabel.isEmpty()) {
            drawLabel(p, key.label, h * 0.5, false, centre - QPointF(0, h * 0.1));
            drawLabel(p, key.subLabel, h * 0.2, true, centre + QPointF(0, h * 0.28));
        } else {
            const bool word = key.label.size() > 1 && key.label.front() != QChar(0x25CC);
            drawLabel(p, key.label, word ? std::min(14.0, h * 0.35) : std::min(keypad ? 22.0 : 20.0, h * 0.5), false,
                      centre);
        }
    }
    p.restore();
}

KeyboardPanel::KeyboardPanel(QWidget& canvas, Press press) : QWidget(&canvas), press_(std::move(press)) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    // Without an explicit hide, Qt would show this child together with its parent, before follow()
    // has given it a keyboard.
    hide();
}

void KeyboardPanel::follow(std::optional<engine::Keyboard> keyboard, engine::Size content, const Letterbox& letterbox) {
    if (keyboard != keyboard_) {
        shifted_ = false;
        if (keyboard) page_ = KeyboardLayout::firstPage(*keyboard);
    }
    keyboard_ = keyboard;
    content_ = content;
    letterbox_ = letterbox;
    if (!keyboard) {
        hide();
        return;
    }
    const QRect geometry = letterbox.toWindow(engine::Bounds{0, content.height * (1 - KeyboardLayout::heightShare(*keyboard)),
                                                             content.width, content.height})
                               .toAlignedRect();
    if (this->geometry() != geometry) setGeometry(geometry);
    show();
    raise();
    update();
}

std::optional<KeyboardLayout> KeyboardPanel::layout() const {
    if (!keyboard_ || isHidden()) return std::nullopt;
    return KeyboardLayout::of(*keyboard_, content_, shifted_, page_);
}

void KeyboardPanel::press(const PanelKey& key) {
    const bool wasShifted = shifted_;
    const KeyPage wasPage = page_;
    // A shift lasts one key on the letters; the second symbols stay until their own key.
    const bool symbols = page_ == KeyPage::Symbols;
    if (key.action == Action::Shift)
        shifted_ = !shifted_;
    else if (key.action == Action::Page)
        shifted_ = false;
    else if (!symbols)
        shifted_ = false;
    if (key.action == Action::Page) page_ = key.page;
    if (key.action != Action::Shift && key.action != Action::Page && press_) press_(key);
    if (shifted_ != wasShifted || page_ != wasPage) update();
}

void KeyboardPanel::paintEvent(QPaintEvent*) {
    const auto drawn = layout();
    if (!drawn) return;
    QPainter p(this);
    // Content points go to canvas pixels first and then to the panel's own. The order matters:
    // with scale 2 and no offset, y 480 becomes 960, and a panel at 960 takes that to 0.
    p.setTransform(letterbox_.transform() * QTransform::fromTranslate(-x(), -y()));
    paintKeyboard(p, *drawn);
}

void KeyboardPanel::mousePressEvent(QMouseEvent* event) {
    // Accepted before any test, so that a click between keys or with another button does not pass
    // through to the canvas.
    event->accept();
    const auto drawn = layout();
    if (!drawn || event->button() != Qt::LeftButton) return;
    // The event's position is relative to the panel, while the letterbox works in canvas pixels,
    // hence pos(). `drawn` keeps the key alive during the press.
    if (const PanelKey* key = drawn->keyAt(letterbox_.toContent(event->position() + QPointF(pos())))) press(*key);
}

}  // namespace qtplatform
