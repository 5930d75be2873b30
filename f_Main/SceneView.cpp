/*
 * Shows a scene in a widget: text comes in through ShowScene, is read in timed slices and ends in
 * SceneRead, which fills the viewpoint list and asks for a drawing. The drawing widget is made
 * when the view is first shown, and reading does not wait for it; its mouse and key input moves
 * the camera of the same scene object. Where OpenGL cannot serve, a label takes the drawing's
 * place.
 */
#include "f_Main/SceneView.h"

#include <Inventor/elements/SoGLCacheContextElement.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "f_Main/CoinScene.h"

namespace {

// Radians of a turn for a pixel dragged, and for a key pressed.
constexpr float TurnPerPixel = 0.01f;
constexpr float TurnPerKey = 0.0873f;  // 5 degrees
constexpr float PanPerKey = 0.05f;
constexpr float ZoomPerKey = 0.85f;

// Why Coin cannot draw here: no OpenGL context at all, or one without the
// fixed-function pipeline that Coin draws with.
QString OpenGLProblem()
{
  // Tries a throwaway context, so that the reason is known before a drawing widget is made; an
  // empty result means that each test passed.
  QOpenGLContext context;
  if (!context.create()) return "No OpenGL context can be made on this display.";
  if (context.isOpenGLES()) return "Only OpenGL ES is available here; Coin3D needs desktop OpenGL.";
  if (context.format().profile() == QSurfaceFormat::CoreProfile)
    return "Only a core-profile OpenGL context is available here; Coin3D needs the compatibility profile.";
  QOffscreenSurface surface;
  surface.setFormat(context.format());
  surface.create();
  if (!context.makeCurrent(&surface)) return "The OpenGL context cannot be used on this display.";
  context.doneCurrent();
  return {};
}

}  // namespace

// Coin draws into the widget's own context; the widget turns mouse and
// keys into camera moves.
class TSceneGLWidget : public QOpenGLWidget {
 public:
  TSceneGLWidget(TSceneView& view, TCoinScene& scene) : QOpenGLWidget(&view), view_(view), scene_(scene)
  {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(64, 64);
  }

  bool Failed() const { return failed_; }

 protected:
  void initializeGL() override
  {
    // A context made anew (the widget moved to another window) is new to Coin.
    cacheContext_ = SoGLCacheContextElement::getUniqueCacheContext();
    failed_ = !context() || !context()->isValid() || context()->isOpenGLES();
  }

  void paintGL() override
  {
    if (failed_) return;
    // The drawing is measured in device pixels: a widget 401 wide at a ratio of 1.5 gives 601.5,
    // rounded to 602.
    const qreal ratio = devicePixelRatioF();
    scene_.Render(static_cast<int>(std::lround(width() * ratio)), static_cast<int>(std::lround(height() * ratio)),
                  cacheContext_);
    view_.FrameDone();
  }

  void mousePressEvent(QMouseEvent* event) override
  {
    last_ = event->position().toPoint();
    setFocus(Qt::MouseFocusReason);
  }

  void mouseMoveEvent(QMouseEvent* event) override
  {
    const QPoint now = event->position().toPoint();
    const QPoint moved = now - last_;
    last_ = now;
    const Qt::MouseButtons buttons = event->buttons();
    // Dividing by the height makes pan and zoom independent of the window's size; the minimum of 1
    // prevents a division by zero. In a view 400 high, 40 pixels to the right pan by 0.1, and a
    // right drag of 200 pixels down zooms by exp(1), about 2.72.
    const float height = static_cast<float>(std::max(this->height(), 1));
    // Shift with the left button is tested before the plain left button, which would otherwise
    // turn the view. Pan gets y negated because Qt counts it downwards.
    if (buttons & Qt::MiddleButton || (buttons & Qt::LeftButton && event->modifiers() & Qt::ShiftModifier))
      scene_.Pan(static_cast<float>(moved.x()) / height, -static_cast<float>(moved.y()) / height);
    else if (buttons & Qt::LeftButton)
      scene_.Orbit(-static_cast<float>(moved.x()) * TurnPerPixel, -static_cast<float>(moved.y()) * TurnPerPixel);
    else if (buttons & Qt::RightButton)
      scene_.Zoom(std::exp(static_cast<float>(moved.y()) / height * 2));
    else
      return;
    update();
  }

  void wheelEvent(QWheelEvent* event) override
  {
    // One notch of a common wheel is 120, so a notch forward zooms by 0.85, two by 0.7225, and a
    // finer device by a fraction of a step.
    const float steps = static_cast<float>(event->angleDelta().y()) / 120.0f;
    scene_.Zoom(std::pow(ZoomPerKey, steps));
    update();
  }

  void keyPressEvent(QKeyEvent* event) override
  {
    const bool pan = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
      case Qt::Key_Left:
        pan ? scene_.Pan(-PanPerKey, 0) : scene_.Orbit(TurnPerKey, 0);
        break;
      case Qt::Key_Right:
        pan ? scene_.Pan(PanPerKey, 0) : scene_.Orbit(-TurnPerKey, 0);
        break;
      case Qt::Key_Up:
        pan ? scene_.Pan(0, PanPerKey) : scene_.Orbit(0, TurnPerKey);
        break;
      case Qt::Key_Down:
        pan ? scene_.Pan(0, -PanPerKey) : scene_.Orbit(0, -TurnPerKey);
        break;
      case Qt::Key_Plus:
      case Qt::Key_Equal:
      case Qt::Key_PageUp:
        scene_.Zoom(ZoomPerKey);
        break;
      case Qt::Key_Minus:
      case Qt::Key_PageDown:
        scene_.Zoom(1 / ZoomPerKey);
        break;
      case Qt::Key_Home:
        scene_.ViewAll();
        break;
      default:
        // The base class ignores the key, so it goes on to the parent widgets; Enter can reach the
        // window this way and activate Run.
        QOpenGLWidget::keyPressEvent(event);
        return;
    }
    update();
  }

 private:
  TSceneView& view_;
  TCoinScene& scene_;
  unsigned cacheContext_ = 0;
  bool failed_ = false;
  QPoint last_;
};

TSceneView::TSceneView(QWidget* parent) : QWidget(parent), scene_(std::make_unique<TCoinScene>())
{
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(2, 2, 2, 0);
  ViewAllButton = new QPushButton("View all", this);
  ViewAllButton->setToolTip("Show the whole scene (Home)");
  ViewpointList = new QComboBox(this);
  ViewpointList->setToolTip("Jump to one of the scene's viewpoints");
  ViewpointList->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  auto* viewpointLabel = new QLabel("Viewpoint:", this);
  viewpointLabel->setBuddy(ViewpointList);
  bar->addWidget(ViewAllButton);
  bar->addWidget(viewpointLabel);
  bar->addWidget(ViewpointList);
  bar->addStretch();
  column->addLayout(bar);

  auto* stack = new QWidget(this);
  pages_ = new QStackedLayout(stack);
  problem_ = new QLabel(stack);
  problem_->setWordWrap(true);
  problem_->setAlignment(Qt::AlignCenter);
  problem_->setMargin(12);
  pages_->addWidget(problem_);
  column->addWidget(stack, 1);

  // Over the drawing: the reading progress, or why there is no scene.
  note_ = new QLabel(this);
  note_->setAlignment(Qt::AlignCenter);
  note_->setWordWrap(true);
  note_->setAutoFillBackground(true);
  note_->setFrameShape(QFrame::Box);
  note_->setMargin(8);
  note_->hide();

  slices_ = new QTimer(this);
  // An interval of 0 fires once the waiting events have been handled, so input gets its turn
  // between two slices.
  slices_->setInterval(0);
  connect(slices_, &QTimer::timeout, this, [this] { ReadSlice(); });
  connect(ViewAllButton, &QPushButton::clicked, this, [this] { ViewAll(); });
  // Only a user's choice sends activated; filling the list or setCurrentIndex does not, so
  // ViewViewpoint cannot call itself through the list.
  connect(ViewpointList, &QComboBox::activated, this, [this](int index) { ViewViewpoint(index); });
  ViewAllButton->setEnabled(false);
  ViewpointList->setEnabled(false);
}

// Left to QWidget's destructor, the drawing would be deleted only after the member scene_, which
// it refers to.
TSceneView::~TSceneView()
{
  // The drawing goes first: its context holds what Coin made for the scene.
  delete gl_;
  gl_ = nullptr;
}

void TSceneView::MakeGLWidget()
{
  if (gl_ || !openGLProblem_.isEmpty()) return;
  openGLProblem_ = OpenGLProblem();
  if (!openGLProblem_.isEmpty()) {
    problem_->setText("The 3D view cannot be shown: " + openGLProblem_);
    return;
  }
  gl_ = new TSceneGLWidget(*this, *scene_);
  pages_->addWidget(gl_);
  pages_->setCurrentWidget(gl_);
  // Qt makes the widget's context only when it is first shown.
  QTimer::singleShot(0, this, [this] {
    // A visible widget that is still not valid never got a context, so initializeGL could not set
    // failed_; a hidden one has had no chance yet and is not judged.
    if (gl_ && (gl_->Failed() || (gl_->isVisible() && !gl_->isValid()))) {
      openGLProblem_ = "The OpenGL context of the view could not be made.";
      problem_->setText("The 3D view cannot be shown: " + openGLProblem_);
      pages_->setCurrentWidget(problem_);
    }
  });
}

void TSceneView::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  MakeGLWidget();
}

void TSceneView::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  if (!noteText_.isEmpty()) ShowNote(noteText_);
}

void TSceneView::ShowNote(const QString& text)
{
  noteText_ = text;
  if (text.isEmpty()) {
    note_->hide();
    return;
  }
  note_->setText(text);
  // A view 300 wide gives 280, one 800 wide 360, and one 50 wide 60, as 30 is raised to the
  // minimum. The width is fixed before adjustSize because the height of wrapped text depends on
  // it.
  const int width = std::min(this->width() - 20, 360);
  note_->setFixedWidth(std::max(width, 60));
  note_->adjustSize();
  note_->move((this->width() - note_->width()) / 2, (this->height() - note_->height()) / 2);
  note_->show();
  note_->raise();
}

void TSceneView::ShowScene(const std::string& text, const std::string& folder)
{
  scene_->BeginRead(text, folder);
  readClock_.start();
  // The first slice runs here and not from the timer, so a small scene is complete, and
  // OnSceneRead called, before ShowScene returns.
  ReadSlice();
}

void TSceneView::ReadSlice()
{
  if (!scene_->ReadSome(SliceMilliseconds)) {
    if (readClock_.elapsed() >= NoteAfterMilliseconds)
      ShowNote(QString("Reading the scene... %1 %").arg(static_cast<int>(scene_->ReadFraction() * 100)));
    slices_->start();
    return;
  }
  slices_->stop();
  SceneRead();
}

void TSceneView::SceneRead()
{
  ViewpointList->clear();
  // An unnamed viewpoint is numbered by its place among all of them: after two named ones it
  // becomes "Viewpoint 3".
  for (const std::string& name : scene_->Viewpoints())
    ViewpointList->addItem(name.empty() ? QString("Viewpoint %1").arg(ViewpointList->count() + 1)
                                        : QString::fromStdString(name));
  ViewpointList->setEnabled(ViewpointList->count() > 0);
  ViewAllButton->setEnabled(scene_->HasScene());
  scene_->ViewStart();
  ShowNote(scene_->HasScene() ? QString()
                              : "Coin3D cannot show this text as a scene: " +
                                    QString::fromStdString(scene_->ReadError()));
  Redraw();
  // Called last, when the list, button and note match the scene, so the handler can query the
  // view; it may be unset.
  if (OnSceneRead) OnSceneRead();
}

void TSceneView::ClearScene()
{
  // Stopped first, or the next tick would go on reading and end in SceneRead.
  slices_->stop();
  scene_->Clear();
  ViewpointList->clear();
  ViewpointList->setEnabled(false);
  ViewAllButton->setEnabled(false);
  ShowNote({});
  Redraw();
}

bool TSceneView::Reading() const
{
  return scene_->Reading();
}

int TSceneView::NodeCount() const
{
  return scene_->NodeCount();
}

QString TSceneView::Note() const
{
  // Without OpenGL even a readable scene is not seen, so this reason goes before the scene's own
  // note.
  if (!openGLProblem_.isEmpty()) return problem_->text();
  return noteText_;
}

void TSceneView::ViewAll()
{
  scene_->ViewAll();
  Redraw();
}

void TSceneView::ViewViewpoint(int index)
{
  scene_->ViewViewpoint(index);
  if (ViewpointList->currentIndex() != index) ViewpointList->setCurrentIndex(index);
  Redraw();
}

void TSceneView::Redraw()
{
  if (gl_) gl_->update();
}

QImage TSceneView::Picture()
{
  if (!gl_ || !openGLProblem_.isEmpty()) return {};
  // Renders anew through paintGL, so the frame count goes up too.
  return gl_->grabFramebuffer();
}
