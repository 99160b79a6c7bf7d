// TImage: its picture unscaled at the top-left corner, automatic sizing, and
// a repaint whenever the picture changes.

#include "forms/Image.h"
#include "graphics/Canvas.h"
#include "support/Backdrop.h"

#include <QtTest>

namespace {

const QRgb Red = qRgb(255, 0, 0);
const QRgb Green = qRgb(0, 255, 0);

// Counts each paint and then still lets TImage draw, so a test can check both the number of paints
// and the pixels.
class CountingImage : public TImage {
public:
    using TImage::TImage;
    int paints = 0;

protected:
    void Paint() override {
        ++paints;
        TImage::Paint();
    }
};

// A red picture with one green pixel at its top-left corner.
void Draw(TBitmap* bitmap, int width, int height) {
    bitmap->Canvas()->Brush.Color = QColor(Red);
    bitmap->SetWidth(width);
    bitmap->SetHeight(height);
    // The bitmap has its size by now, so the red covers the whole of it. The green pixel must come
    // second, or the red would paint over it.
    bitmap->Canvas()->FillRect(Rect(0, 0, width, height));
    // The brush stays green after the return; drawingOnThePictureRepaints relies on that.
    bitmap->Canvas()->Brush.Color = QColor(Green);
    bitmap->Canvas()->FillRect(Rect(0, 0, 1, 1));
}

} // namespace

class TestImage : public QObject {
    Q_OBJECT

private slots:
    void showsItsPictureUnscaledAtTheTopLeftCorner() {
        Backdrop parent(QSize(30, 20));
        TImage image(&parent);
        image.SetBounds(2, 1, 10, 8);
        Draw(image.Picture()->Bitmap(), 4, 3);

        const QImage shot = parent.grab().toImage();

        // The picture covers x 2 to 5 and y 1 to 3. The rest of the 10 by 8 control must still
        // show the parent's magenta, which a stretched or centred picture would break.
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                QRgb expected = Backdrop::Magenta;
                if (x == 2 && y == 1) {
                    expected = Green;
                } else if (QRect(2, 1, 4, 3).contains(x, y)) {
                    expected = Red;
                }
                QCOMPARE(shot.pixel(x, y), expected);
            }
        }
    }

    void autoSizeFollowsThePicture() {
        Backdrop parent(QSize(30, 20));
        TImage image(&parent);
        image.SetBounds(3, 4, 10, 8);
        Draw(image.Picture()->Bitmap(), 4, 3);
        // Without automatic sizing the 4 by 3 picture leaves the bounds at 10 by 8.
        QCOMPARE(image.geometry(), QRect(3, 4, 10, 8));

        image.SetAutoSize(true);
        QCOMPARE(image.geometry(), QRect(3, 4, 4, 3));
        image.Picture()->Bitmap()->SetWidth(7);
        QCOMPARE(image.geometry(), QRect(3, 4, 7, 3));
        // Assigning null does not collapse the control: it keeps the last size, 7 by 3.
        image.Picture()->Bitmap()->Assign(nullptr);
        QCOMPARE(image.geometry(), QRect(3, 4, 7, 3));
    }

    void drawingOnThePictureRepaints() {
        Backdrop parent(QSize(30, 20));
        CountingImage image(&parent);
        image.SetBounds(0, 0, 4, 3);
        Draw(image.Picture()->Bitmap(), 4, 3);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        Settle();
        // Drops the paints of the first show, so that only the drawing below is counted.
        image.paints = 0;

        image.Picture()->Bitmap()->Canvas()->FillRect(Rect(2, 2, 3, 3));
        Settle();

        // Compared before the grab, since grab() renders the child controls again and would raise
        // the count.
        QCOMPARE(image.paints, 1);
        QCOMPARE(parent.grab().toImage().pixel(2, 2), Green);
    }
};

QTEST_MAIN(TestImage)
#include "tst_image.moc"
