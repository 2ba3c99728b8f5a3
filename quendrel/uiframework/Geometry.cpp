/*
 * Turns constraint expressions into flags and factors, and moves a window's bound controls when
 * its client area changes size. FindGeometryBoxBindings reads expressions from hidden group boxes
 * through CConstraint::ParseConstraint and pairs them with the controls inside the box.
 * LayOutControls then walks a CResizeCtlList in order. It starts from the design rectangles and
 * not from where the controls stand, so repeated resizing adds up no rounding errors.
 */
#include "quendrel/uiframework/Geometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/ui/Statics.h"

namespace Geometry {
namespace {

constexpr size_t kMaxExpression = 255;
constexpr char kBoxPrefix[] = "$Geometry:";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number at the start of the text (sign, digits, point, exponent) up to
// the first character that cannot continue it; 0 when there is none.
float ReadNumber(std::string_view text) {
    size_t end = 0;
    bool negative = false;
    if (end < text.size() && (text[end] == '+' || text[end] == '-'))
        negative = text[end++] == '-';
    // from_chars takes no leading plus, so the sign is stepped over here and put back at the end.
    // From ".1]" the range becomes ".1" and stops at the bracket.
    size_t start = end;
    while (end < text.size() && IsDigit(text[end])) ++end;
    if (end < text.size() && text[end] == '.')
        for (++end; end < text.size() && IsDigit(text[end]);) ++end;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        // An exponent counts only when a digit follows; otherwise end stays before the e, so "2e]"
        // reads as 2.
        size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        if (exponent < text.size() && IsDigit(text[exponent])) {
            end = exponent;
            while (end < text.size() && IsDigit(text[end])) ++end;
        }
    }
    float value = 0;
    std::from_chars(text.data() + start, text.data() + end, value);
    return negative ? -value : value;
}

// A factor written as "[number" directly after the term's letters, else 1.
float ReadFactor(std::string_view rest) {
    // The closing bracket is not looked for: "[.9]" gives 0.9, no bracket gives 1 and "[]" gives
    // 0.
    if (rest.empty() || rest.front() != '[')
        return 1.0f;
    return ReadNumber(rest.substr(1));
}

// The proportional term of an axis beats its centring, and centring beats
// its growth.
void ApplyPrecedence(uint16_t& flags) {
    // The order of the tests matters: a centre flag dropped here for a proportional term no longer
    // removes the growth flags below.
    if (flags & (kScaleCX | kScaleX))
        flags &= ~kCentreX;
    if (flags & (kScaleCY | kScaleY))
        flags &= ~kCentreY;
    if (flags & kCentreX)
        flags &= ~(kCX | kX);
    if (flags & kCentreY)
        flags &= ~(kCY | kY);
}

int Truncate(int change, float factor) {
    // Rounds towards zero for growing and shrinking alike: a change of 15 by 0.5 gives 7, and -15
    // gives -7.
    return static_cast<int>(std::trunc(static_cast<float>(change) * factor));
}

int Scale(int value, int now, int design) {
    // The product is taken in 64 bits, since two ints could overflow; 100 in a window grown from
    // 600 to 900 gives 150. design must not be 0, so CGeometryWnd skips an empty design size.
    return static_cast<int>(static_cast<int64_t>(value) * now / design);
}

bool IsGeometryBox(const QWidget* control) {
    auto* box = dynamic_cast<const ui::GroupBox*>(control);
    // isHidden() is about the box itself, so a child box does not pass merely because its window
    // is not shown yet.
    return box != nullptr && box->isHidden() && box->title().startsWith(QLatin1String(kBoxPrefix));
}

QRect RectIn(const ui::Window& window, const QWidget* control) {
    return QRect(control->parentWidget()->mapTo(&window, control->pos()), control->size());
}

}  // namespace

bool CConstraint::ParseConstraint(const char* expression) {
    std::string_view text(expression ? expression : "");
    if (text.size() > kMaxExpression)
        return false;
    while (!text.empty()) {
        size_t plus = text.find('+');
        std::string_view term = text.substr(0, plus);
        text = plus == std::string_view::npos ? std::string_view() : text.substr(plus + 1);
        if (term.empty())
            continue;
        if (term.front() == 'M') {
            flags |= kScalePrefix;
            term.remove_prefix(1);
        }
        char first = term.empty() ? '\0' : term.front();
        if (first == 'C') {
            char axis = term.size() > 1 ? term[1] : '\0';
            if (axis == 'X') {
                flags |= kCX;
                cx = ReadFactor(term.substr(2));
            } else if (axis == 'Y') {
                flags |= kCY;
                cy = ReadFactor(term.substr(2));
            } else {
                // Flags outlive the call, so a prefix left set would make the next expression's
                // terms proportional.
                flags &= ~kScalePrefix;
                return false;
            }
        } else if (first == 'X') {
            flags |= kX;
            x = ReadFactor(term.substr(1));
        } else if (first == 'Y') {
            flags |= kY;
            y = ReadFactor(term.substr(1));
        } else if (first == 'x') {
            flags |= kCentreX;
        } else if (first == 'y') {
            flags |= kCentreY;
        }
        if (flags & kScalePrefix) {
            // Each kScale flag is its plain flag moved up by 8 bits, for example kCX 0x0001 to
            // kScaleCX 0x0100.
            flags |= (flags & (kCX | kCY | kX | kY)) << 8;
            flags &= ~kScalePrefix;
        }
    }
    ApplyPrecedence(flags);
    return true;
}

// The list keeps ownership. Bindings are held by pointer, so the result stays good when Add grows
// the vector, until that binding is removed.
CBindCtlToConstraint* CResizeCtlList::Find(int id) const {
    for (const auto& bound : m_bindings)
        if (bound->id == id)
            return bound.get();
    return nullptr;
}

// Does not check for an existing id; Find would return only the first, so
// CGeometryWnd::AddConstraint calls Find before this.
CBindCtlToConstraint& CResizeCtlList::Add(int id) {
    m_bindings.push_back(std::make_unique<CBindCtlToConstraint>());
    m_bindings.back()->id = id;
    return *m_bindings.back();
}

void CResizeCtlList::Remove(int id) {
    auto found = std::find_if(m_bindings.begin(), m_bindings.end(),
                              [id](const auto& bound) { return bound->id == id; });
    if (found != m_bindings.end())
        m_bindings.erase(found);
}

void LayOutControls(ui::Window& window, const CResizeCtlList& list, QSize design, QSize client) {
    const int w0 = design.width(), h0 = design.height();
    const int dw = client.width() - w0, dh = client.height() - h0;
    // What capped controls did not take comes off the place of the later ones.
    int dxCarry = 0, dyCarry = 0;
    for (const auto& bound : list.Bindings()) {
        const QRect& d = bound->design;
        const uint16_t flags = bound->constraint.flags;
        const CConstraint& c = bound->constraint;
        int x = d.x(), y = d.y(), w = d.width(), h = d.height();
        if (flags & kScaleX)
            x = Scale(d.x(), client.width(), w0);
        if (flags & kScaleCX)
            w = Scale(d.width(), client.width(), w0);
        if (flags & kScaleY)
            y = Scale(d.y(), client.height(), h0);
        if (flags & kScaleCY)
            h = Scale(d.height(), client.height(), h0);
        if (flags & kCentreX)
            x += dw / 2;
        if (flags & kCentreY)
            y += dh / 2;
        if (flags & kCX)
            w += Truncate(dw, c.cx);
        if (flags & kCY)
            h += Truncate(dh, c.cy);
        if (flags & kX)
            x += Truncate(dw, c.x);
        if (flags & kY)
            y += Truncate(dh, c.y);
        // The design position is the floor, but the carry is added after it, so a capped control
        // can pull later ones left of their design place.
        x = std::max(x, d.x()) + dxCarry;
        y = std::max(y, d.y()) + dyCarry;
        w = std::max(w, d.width());
        h = std::max(h, d.height());
        // The cap wins over the design size. With a limit of 120 and a computed width of 150, the
        // carry drops by 30 and the later controls in the list move 30 to the left, so the order
        // of the bindings matters.
        if (bound->limit.width() != 0 && w > bound->limit.width()) {
            dxCarry += bound->limit.width() - w;
            w = bound->limit.width();
        }
        if (bound->limit.height() != 0 && h > bound->limit.height()) {
            dyCarry += bound->limit.height() - h;
            h = bound->limit.height();
        }
        window.MoveControl(bound->id, QRect(x, y, w, h));
    }
}

std::vector<std::pair<int, CConstraint>> FindGeometryBoxBindings(const ui::Window& window) {
    std::vector<std::pair<int, CConstraint>> found;
    for (QWidget* box : window.Controls()) {
        if (!IsGeometryBox(box))
            continue;
        std::string expression = static_cast<const ui::GroupBox*>(box)
                                     ->title()
                                     .left(511)
                                     .mid(static_cast<int>(std::strlen(kBoxPrefix)))
                                     .toStdString();
        CConstraint constraint;
        // The result is not checked: terms read before a bad one still count, and an expression
        // that is too long binds the controls with no flags.
        constraint.ParseConstraint(expression.c_str());
        QRect inside = RectIn(window, box);
        for (QWidget* control : window.Controls())
            if (control != box && !IsGeometryBox(control) &&
                inside.contains(RectIn(window, control)))
                found.emplace_back(ui::Window::ControlId(control), constraint);
    }
    return found;
}

}  // namespace Geometry
