#include "window/popup_button_view.h"

#include "platform/ui/bundle.h"
#include "state_record/huevista_version.h"

#include <QLabel>
#include <QPixmap>

PopupButtonView::PopupButtonView(const QRectF& f, QWidget* parent) : ui::View(parent) {
    setGeometry(f.toRect());
    setFocusPolicy(Qt::ClickFocus);

    // The logo: three quarters of the width, its aspect kept, 20 points in and 10 below the top.
    const QImage image = ui::bundleImage("Huevista Logo.png");
    const double iw = 0.75 * f.width();
    const double ih = image.isNull() || image.width() == 0 ? 0.0 : iw / image.width() * image.height();
    logoFrame_ = QRectF(f.x() + 20.0, f.y() + f.height() - ih - 10.0, iw, ih);
    logo_ = new QLabel(this);
    logo_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    logo_->setScaledContents(true);
    if (!image.isNull()) logo_->setPixmap(QPixmap::fromImage(image));
    ui::setFrame(logo_, logoFrame_);

    // The version label, right of the logo near its bottom edge.
    label_ = new QLabel(versionText(), this);
    QFont font = label_->font();
    font.setPixelSize(12);  // 12 points, one pixel to the point as everywhere in the window
    label_->setFont(font);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    labelFrame_ = QRectF(logoFrame_.x() + iw + 12.0, logoFrame_.y() + 8.0, 60.0, 18.0);
    ui::setFrame(label_, labelFrame_);
}

QString PopupButtonView::versionText() {
    return QString::asprintf("ver. %i.%i%i", kHuevistaVersion.major, kHuevistaVersion.minor, kHuevistaVersion.build);
}
