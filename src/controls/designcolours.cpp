// SPDX-License-Identifier: MIT
#include "controls/designcolours.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace controls {

double relativeLuminance(const QColor &colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double contrastRatio(const QColor &one, const QColor &other)
{
    const double a = relativeLuminance(one);
    const double b = relativeLuminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

bool isDarkColour(const QColor &colour)
{
    return contrastRatio(colour, Qt::white) > contrastRatio(colour, Qt::black);
}

bool isDarkPalette(const QPalette &palette)
{
    return isDarkColour(palette.color(QPalette::Window));
}

namespace {

double worstContrast(const QColor &colour, std::initializer_list<QColor> backgrounds)
{
    double worst = 21;
    for (const QColor &background : backgrounds)
        worst = std::min(worst, contrastRatio(colour, background));
    return worst;
}

QColor withLightness(const QColor &colour, double lightness)
{
    // Greys have no hue (-1); any hue does at no saturation.
    return QColor::fromHslF(std::max(colour.hslHueF(), 0.0f), colour.hslSaturationF(), float(lightness)).toRgb();
}

// The lightness nearest to the colour's own, towards white (`lighter`) or
// black, at which it reads against every background; the far end when
// none does.
double readableLightness(const QColor &colour, std::initializer_list<QColor> backgrounds, bool lighter)
{
    double near = colour.lightnessF();
    double far = lighter ? 1.0 : 0.0;
    if (worstContrast(withLightness(colour, far), backgrounds) < ReadableContrast)
        return far;
    for (int step = 0; step < 20; ++step) {
        const double middle = (near + far) / 2;
        if (worstContrast(withLightness(colour, middle), backgrounds) >= ReadableContrast)
            far = middle;
        else
            near = middle;
    }
    return far;
}

// What a widget keeps of the design's colours, in its dynamic properties,
// re-applied whenever its palette changes.
constexpr char TextColourProperty[] = "calvaneDesignTextColour";
constexpr char TextRolesProperty[] = "calvaneDesignTextRoles";
constexpr char BackgroundColourProperty[] = "calvaneDesignBackground";
constexpr char BackgroundRoleProperty[] = "calvaneDesignBackgroundRole";
constexpr char FaceBackgroundProperty[] = "calvaneFaceBackground";

// The lightest a style paints a button's face from the palette's button
// colour (its gradient, the pointer over it).
QColor buttonFace(const QPalette &palette)
{
    return palette.color(QPalette::Button).lighter(150);
}

void applyDesignColours(QWidget *widget)
{
    QPalette palette = widget->palette();
    const bool dark = isDarkPalette(QGuiApplication::palette());
    if (widget->property(FaceBackgroundProperty).toBool())
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    const QColor text = widget->property(TextColourProperty).value<QColor>();
    const QColor background = widget->property(BackgroundColourProperty).value<QColor>();
    const int roles = widget->property(TextRolesProperty).toInt();
    if (background.isValid()) {
        const auto role = QPalette::ColorRole(widget->property(BackgroundRoleProperty).toInt());
        palette.setColor(role, dark ? readableOn(background, {text}, isDarkColour(text)) : background);
    }
    if (text.isValid()) {
        // A button's text stands on its face; any other on the window or
        // a box's base.
        const bool onButton = qobject_cast<QAbstractButton *>(widget);
        const QColor behind = onButton ? palette.color(QPalette::Button) : palette.color(QPalette::Window);
        const QColor alsoBehind = onButton ? buttonFace(palette) : palette.color(QPalette::Base);
        const QColor tone = background.isValid() ? text : designTextTone(text, {behind, alsoBehind}, dark);
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            if (roles & (1 << role))
                palette.setColor(QPalette::ColorRole(role), tone);
        }
    }
    // Setting an equal palette would raise no change; a changed one comes
    // back here once and then stands.
    if (!(palette == widget->palette()) || palette.resolveMask() != widget->palette().resolveMask())
        widget->setPalette(palette);
}

class DesignColourKeeper : public QObject
{
public:
    static DesignColourKeeper *instance()
    {
        static auto *keeper = new DesignColourKeeper(QCoreApplication::instance());
        return keeper;
    }

    void keep(QWidget *widget)
    {
        if (!widget->property(KeptProperty).toBool()) {
            widget->setProperty(KeptProperty, true);
            widget->installEventFilter(this);
        }
        applyDesignColours(widget);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A palette change reaches a widget once its palette has been
        // resolved anew from its parent's or the application's.
        if (event->type() == QEvent::PaletteChange && watched->isWidgetType())
            applyDesignColours(static_cast<QWidget *>(watched));
        return false;
    }

private:
    using QObject::QObject;
    static constexpr char KeptProperty[] = "calvaneDesignColoursKept";
};

} // namespace

QColor readableOn(const QColor &colour, std::initializer_list<QColor> backgrounds, bool lighter)
{
    if (worstContrast(colour, backgrounds) >= ReadableContrast)
        return colour;
    return withLightness(colour, readableLightness(colour, backgrounds, lighter));
}

QColor designTextTone(const QColor &design, std::initializer_list<QColor> backgrounds, bool dark)
{
    if (!dark)
        return design;
    const double least = readableLightness(design, backgrounds, true);
    // The design's darker colours (lightness below a half) keep their
    // distance from the brighter ones, in the other direction.
    const double darkness = std::clamp((0.5 - design.lightnessF()) / 0.5, 0.0, 1.0);
    return withLightness(design, least + (1 - least) * darkness);
}

void setTextColor(QWidget *widget, const QColor &color, std::initializer_list<QPalette::ColorRole> roles)
{
    int mask = 0;
    for (QPalette::ColorRole role : roles)
        mask |= 1 << role;
    widget->setProperty(TextColourProperty, color);
    widget->setProperty(TextRolesProperty, mask);
    DesignColourKeeper::instance()->keep(widget);
}

void setFixedColors(QWidget *widget, QPalette::ColorRole textRole, const QColor &text,
                    QPalette::ColorRole backgroundRole, const QColor &background)
{
    widget->setProperty(TextColourProperty, text);
    widget->setProperty(TextRolesProperty, 1 << textRole);
    widget->setProperty(BackgroundColourProperty, background);
    widget->setProperty(BackgroundRoleProperty, int(backgroundRole));
    DesignColourKeeper::instance()->keep(widget);
}

void setFaceBackground(QWidget *widget)
{
    widget->setProperty(FaceBackgroundProperty, true);
    DesignColourKeeper::instance()->keep(widget);
}

} // namespace controls
