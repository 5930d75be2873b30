#pragma once
// The window's 3D view: the scene of the pane's text drawn by Coin3D into a
// QOpenGLWidget, with View all, the scene's viewpoints, mouse and keyboard.
// Mouse: left drag turns about the point looked at, middle drag (or Shift
// with the left button) pans, right drag and the wheel zoom. Keys: arrows
// turn, Shift+arrows pan, + and - zoom, Home shows the whole scene.

#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedLayout;
class QTimer;
class TCoinScene;
class TSceneGLWidget;

class TSceneView : public QWidget {
 public:
  // Reading goes on in slices of this length, so that a large scene never
  // holds the window up for longer.
  static constexpr int SliceMilliseconds = 20;
  // A read that takes longer shows a note of its progress; a shorter one
  // would only flicker.
  static constexpr int NoteAfterMilliseconds = 100;

  explicit TSceneView(QWidget* parent = nullptr);
  ~TSceneView() override;

  // Shows the scene of this VRML text, relative urls looked up in folder.
  // A small scene is read at once; a large one in slices, with a note of
  // the progress.
  void ShowScene(const std::string& text, const std::string& folder);
  // Empties the view.
  void ClearScene();
  bool Reading() const;
  // The scene's distinct nodes, 0 while there is none.
  int NodeCount() const;
  // What the view says instead of a scene ("" while it shows one): why the
  // text cannot be read, why there is no OpenGL, or the reading progress.
  QString Note() const;
  // Whether OpenGL failed; the view then shows why instead of a scene.
  bool OpenGLFailed() const { return !openGLProblem_.isEmpty(); }

  void ViewAll();
  // Jumps to the scene's viewpoint of that index, in the order of the list.
  void ViewViewpoint(int index);

  // Frames drawn so far; a test or benchmark waits for the next one.
  int FramesRendered() const { return framesRendered_; }
  // Draws the scene and returns the picture; null without OpenGL.
  QImage Picture();

  // Called when a read has ended, well or not.
  std::function<void()> OnSceneRead;

  QComboBox* ViewpointList;
  QPushButton* ViewAllButton;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class TSceneGLWidget;
  void ReadSlice();
  void SceneRead();
  void MakeGLWidget();
  void ShowNote(const QString& text);
  void FrameDone() { ++framesRendered_; }
  void Redraw();

  std::unique_ptr<TCoinScene> scene_;
  QStackedLayout* pages_;
  TSceneGLWidget* gl_ = nullptr;
  QLabel* problem_;
  QLabel* note_;
  QTimer* slices_;
  QElapsedTimer readClock_;
  QString noteText_;
  QString openGLProblem_;
  int framesRendered_ = 0;
};
