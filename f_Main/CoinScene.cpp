/*
 * Turns scene text into a Coin3D scene graph in time slices and draws it with OpenGL through a
 * camera that the caller turns, pans and zooms. After BeginRead, ReadSome is to be called until it
 * returns true; its last slice runs FinishRead, which takes out background, viewpoints, node count
 * and bounds before hanging the scene under the root. Camera, headlight and scene share that root,
 * so a new scene leaves the first two in place. Camera moves work on position, orientation and
 * focal distance, and Render fits the clipping planes to the stored bounds before each draw.
 */
#include "f_Main/CoinScene.h"

#include <GL/gl.h>
#include <Inventor/SbImage.h>
#include <Inventor/SbLinear.h>
#include <Inventor/SbViewVolume.h>
#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoPath.h>
#include <Inventor/VRMLnodes/SoVRMLBackground.h>
#include <Inventor/VRMLnodes/SoVRMLImageTexture.h>
#include <Inventor/VRMLnodes/SoVRMLViewpoint.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoGetMatrixAction.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/errors/SoReadError.h>
#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/misc/SoChildList.h>
#include <Inventor/lists/SbStringList.h>
#include <Inventor/lists/SoPathList.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoInfo.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransformSeparator.h>
#include <QImage>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_set>

namespace {

constexpr float Pi = 3.14159265358979f;
// VRML's default field of view.
constexpr float DefaultFieldOfView = 0.785398f;

// Coin reads images only through simage, which Debian's Coin is built
// without: Qt reads them instead. Coin hands over the url as written, so it
// is looked up in the reading's folders here. Coin wants rows from the
// bottom up.
SbBool ReadImageWithQt(const SbString& url, SbImage* image, void*)
{
  QImage read(QString::fromUtf8(url.getString()));
  const SbStringList& folders = SoInput::getDirectories();
  // The url is tried as written first, then under each folder in order until one loads. With
  // folder "/s", "a.png" becomes "/s/a.png"; a url starting with "/" skips the folders.
  for (int i = 0; read.isNull() && i < folders.getLength() && url.getString()[0] != '/'; ++i)
    read.load(QString::fromUtf8(folders[i]->getString()) + "/" + QString::fromUtf8(url.getString()));
  if (read.isNull()) return FALSE;
  // Four bytes a pixel leave no padding between rows, which is the layout setValue reads for 4
  // components.
  const QImage rgba = read.convertToFormat(QImage::Format_RGBA8888).mirrored();
  image->setValue(SbVec2s(static_cast<short>(rgba.width()), static_cast<short>(rgba.height())), 4, rgba.constBits());
  return TRUE;
}

void InitCoin()
{
  // The static's initializer runs once, on the first call; later calls do nothing. SoDB::init has
  // to precede the other uses of Coin.
  static const bool done = [] {
    SoDB::init();
    SbImage::addReadImageCB(&ReadImageWithQt, nullptr);
    // Textures are read with the scene, not at the first frame from a sensor
    // that nothing here would run.
    SoVRMLImageTexture::setDelayFetchURL(FALSE);
    return true;
  }();
  static_cast<void>(done);
}

// Coin's read messages, kept while a read runs instead of going to stderr.
void CollectReadError(const SoError* error, void* messages)
{
  static_cast<std::vector<std::string>*>(messages)->push_back(error->getDebugString().getString());
}

// A missing or unreadable texture leaves the shape untextured; the scene
// itself is fine.
bool IsTextureMessage(const std::string& message)
{
  // A plain, case-sensitive substring test. FinishRead uses it to pass over such messages when it
  // picks the error to report.
  return message.find("texture") != std::string::npos || message.find("image") != std::string::npos;
}

// Every node reachable from node through node fields, once each.
void CollectNodes(SoNode* node, std::unordered_set<SoNode*>& seen)
{
  // The set both counts a node used in several places once and ends the recursion should nodes
  // form a cycle. Empty node fields give null.
  if (!node || !seen.insert(node).second) return;
  SoFieldList fields;
  node->getFields(fields);
  for (int i = 0; i < fields.getLength(); ++i) {
    SoField* field = fields[i];
    if (field->isOfType(SoSFNode::getClassTypeId())) {
      CollectNodes(static_cast<SoSFNode*>(field)->getValue(), seen);
    } else if (field->isOfType(SoMFNode::getClassTypeId())) {
      const auto* list = static_cast<SoMFNode*>(field);
      for (int k = 0; k < list->getNum(); ++k) CollectNodes((*list)[k], seen);
    }
  }
  // Inventor groups hold their children outside fields.
  if (const SoChildList* children = node->getChildren())
    for (int k = 0; k < children->getLength(); ++k) CollectNodes((*children)[k], seen);
}

// Returns one path from root per occurrence, so a node used in two places yields two paths.
// Searching all also enters children that a normal traversal would skip, such as those a switch
// leaves out.
SoPathList FindAll(SoNode* root, SoType type)
{
  SoSearchAction search;
  search.setType(type);
  search.setInterest(SoSearchAction::ALL);
  search.setSearchingAll(TRUE);
  search.apply(root);
  return search.getPaths();
}

TSceneColor ColorOf(const SbColor& color)
{
  return {color[0], color[1], color[2]};
}

// Linear: t = 0 gives a and t = 1 gives b. t is not clamped, so callers keep it in that range.
TSceneColor Blend(const TSceneColor& a, const TSceneColor& b, float t)
{
  return {a.Red + (b.Red - a.Red) * t, a.Green + (b.Green - a.Green) * t, a.Blue + (b.Blue - a.Blue) * t};
}

// Colours at angles from a pole: colors[0] at 0, colors[i] at angles[i-1].
TSceneColor AlongAngles(const std::vector<TSceneColor>& colors, const std::vector<float>& angles, float angle)
{
  float previous = 0;
  for (std::size_t i = 0; i < angles.size() && i + 1 < colors.size(); ++i) {
    if (angle <= angles[i]) {
      const float span = angles[i] - previous;
      // The span is 0 when the first angle is 0 and the pole itself is asked for; t = 1 then takes
      // the next colour instead of dividing by zero.
      return Blend(colors[i], colors[i + 1], span > 0 ? (angle - previous) / span : 1);
    }
    previous = angles[i];
  }
  // Beyond the last angle the last colour holds. The smaller index copes with lists of unmatched
  // lengths, but colors must not be empty, or size() - 1 wraps around; ColorAt checks that first.
  return colors[std::min(angles.size(), colors.size() - 1)];
}

// Position and orientation are in the scene's world coordinates, with the transforms above the
// node already applied.
struct Viewpoint {
  SbVec3f Position;
  SbRotation Orientation;
  float FieldOfView = DefaultFieldOfView;
};

}  // namespace

TSceneColor TSceneBackground::ColorAt(float fromZenith) const
{
  // Ground angles count from straight down, sky angles from straight up, in radians. If the last
  // ground angle is 1.2, then 2.0 from the zenith is 1.14 from the nadir and takes the ground; 1.9
  // is 1.24 away and takes the sky.
  const float fromNadir = Pi - fromZenith;
  if (!GroundColors.empty() && !GroundAngles.empty() && fromNadir <= GroundAngles.back())
    return AlongAngles(GroundColors, GroundAngles, fromNadir);
  if (SkyColors.empty()) return {0, 0, 0};
  return AlongAngles(SkyColors, SkyAngles, fromZenith);
}

// The root's children have fixed places: 0 the camera, 1 the headlight, 2 the scene if there is
// one. SetScene and Scene rely on this order, so another node added before the scene would break
// both.
struct TCoinScene::Coin {
  Coin()
  {
    root = new SoSeparator;
    // Coin nodes are reference counted and start at zero; this reference keeps the root alive
    // until the destructor gives it back.
    root->ref();
    camera = new SoPerspectiveCamera;
    root->addChild(camera);
    // The headlight turns with the camera and lights what it looks at.
    auto* headlight = new SoTransformSeparator;
    // A transform separator confines the rotation but not the light, so the scene is lit without
    // being turned. An ordinary separator would keep the light from the scene too.
    headlightTurn = new SoRotation;
    headlight->addChild(headlightTurn);
    auto* light = new SoDirectionalLight;
    light->direction.setValue(0, 0, -1);
    headlight->addChild(light);
    root->addChild(headlight);
  }
  ~Coin()
  {
    EndRead();
    root->unref();
  }
  Coin(const Coin&) = delete;
  Coin& operator=(const Coin&) = delete;

  // May be called at any time, also with no read running. The input goes first because it reads
  // from the text buffer. Dropping the reference frees the nodes read so far unless somebody else
  // holds one, as FinishRead does.
  void EndRead()
  {
    input.reset();
    if (reading) reading->unref();
    reading = nullptr;
    // Coin's directory list is global, so a folder left in it would also be searched by later
    // reads.
    if (!folder.empty()) SoInput::removeDirectory(folder.c_str());
    folder.clear();
  }
  // Removing the old scene gives up the root's reference to it; null just leaves the root without
  // a scene.
  void SetScene(SoSeparator* scene)
  {
    if (root->getNumChildren() > 2) root->removeChild(2);
    if (scene) root->addChild(scene);
  }
  SoNode* Scene() const { return root->getNumChildren() > 2 ? root->getChild(2) : nullptr; }

  SoSeparator* root = nullptr;
  SoPerspectiveCamera* camera = nullptr;
  SoRotation* headlightTurn = nullptr;
  std::vector<Viewpoint> viewpoints;
  SbBox3f bounds;
  // Width over height of the last Render, used by ViewAll; 4:3 until the first one.
  float aspect = 4.0f / 3.0f;
  std::unique_ptr<SoGLRenderAction> render;

  // The read in progress: its text, input, the nodes read so far.
  std::string text;
  std::string folder;
  // Being non-null is what marks a read as in progress.
  std::unique_ptr<SoInput> input;
  SoSeparator* reading = nullptr;
  std::vector<std::string> messages;
  bool failed = false;
};

TCoinScene::TCoinScene()
{
  // Must come before the Coin struct is made, since its constructor creates nodes.
  InitCoin();
  coin_ = std::make_unique<Coin>();
  // The size is only a starting value; Render sets the real one each time.
  coin_->render = std::make_unique<SoGLRenderAction>(SbViewportRegion(640, 480));
  coin_->render->setTransparencyType(SoGLRenderAction::SORTED_OBJECT_BLEND);
}

TCoinScene::~TCoinScene() = default;

std::string TCoinScene::CoinVersion()
{
  return SoDB::getVersion();
}

void TCoinScene::BeginRead(std::string text, const std::string& folder)
{
  // Abandons an unfinished read before its text is replaced under the input. The scene on show
  // stays until the new read finishes.
  coin_->EndRead();
  coin_->text = std::move(text);
  coin_->input = std::make_unique<SoInput>();
  // The input reads straight from this string, so the text is stored first and must stay unchanged
  // until EndRead.
  coin_->input->setBuffer(coin_->text.data(), coin_->text.size());
  coin_->folder = folder;
  if (!folder.empty()) SoInput::addDirectoryFirst(folder.c_str());
  coin_->reading = new SoSeparator;
  coin_->reading->ref();
  coin_->messages.clear();
  coin_->failed = false;
}

bool TCoinScene::Reading() const
{
  return coin_->input != nullptr;
}

double TCoinScene::ReadFraction() const
{
  // Without a read, or with an empty text, the answer is 1, so progress never divides by zero.
  if (!coin_->input || coin_->text.empty()) return 1;
  return std::min(1.0, static_cast<double>(coin_->input->getNumBytesRead()) / static_cast<double>(coin_->text.size()));
}

bool TCoinScene::ReadSome(int budgetMilliseconds)
{
  // With nothing to read the answer is true, so a caller looping until the end stops.
  if (!coin_->input) return true;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(budgetMilliseconds);
  SoErrorCB* const previousHandler = SoReadError::getHandlerCallback();
  void* const previousData = SoReadError::getHandlerData();
  // The handler is global to Coin: it is set for this slice alone and the previous one put back
  // before returning.
  SoReadError::setHandlerCallback(&CollectReadError, &coin_->messages);
  bool ended = false;
  do {
    SoNode* node = nullptr;
    // One top-level node is read per pass and the clock is looked at only between passes. Even a
    // budget of 0 reads one node, and a large node can overrun the budget. Success with a null
    // node means the end of the text.
    if (!SoDB::read(coin_->input.get(), node)) {
      coin_->failed = true;
      ended = true;
    } else if (!node) {
      ended = true;
    } else {
      coin_->reading->addChild(node);
    }
  } while (!ended && std::chrono::steady_clock::now() < until);
  SoReadError::setHandlerCallback(previousHandler, previousData);
  if (ended) FinishRead();
  return ended;
}

void TCoinScene::FinishRead()
{
  SoSeparator* scene = coin_->reading;
  // EndRead drops the reading's reference, which would delete the nodes; this one keeps them until
  // the root holds the scene or the read is given up.
  scene->ref();
  const std::vector<std::string> messages = std::move(coin_->messages);
  const bool failed = coin_->failed;
  coin_->EndRead();

  std::string firstError;
  for (const std::string& message : messages)
    if (!IsTextureMessage(message)) {
      firstError = message;
      break;
    }
  // A failure discards the nodes read before it as well, and the previous scene goes too, so error
  // and picture never disagree.
  if (failed || scene->getNumChildren() == 0) {
    readError_ = !firstError.empty() ? firstError
                 : scene->getNumChildren() == 0 && !failed ? "The text holds no nodes."
                                                          : "Coin3D does not read this text as a scene.";
    scene->unref();
    coin_->SetScene(nullptr);
    nodeCount_ = 0;
    viewpointNames_.clear();
    coin_->viewpoints.clear();
    background_ = {};
    return;
  }
  readError_.clear();

  std::unordered_set<SoNode*> nodes;
  // Starts from the children so that the separator wrapped around them is not counted.
  for (int i = 0; i < scene->getNumChildren(); ++i) CollectNodes(scene->getChild(i), nodes);
  nodeCount_ = static_cast<int>(nodes.size());

  // Coin 4 draws a Background as wedges of colour from the centre of the
  // view; the view draws the first one itself and Coin none.
  background_ = {};
  const SoPathList backgrounds = FindAll(scene, SoVRMLBackground::getClassTypeId());
  for (int i = 0; i < backgrounds.getLength(); ++i) {
    SoPath* path = backgrounds[i];
    auto* node = static_cast<SoVRMLBackground*>(path->getTail());
    if (i == 0) {
      background_.SkyColors.clear();
      for (int k = 0; k < node->skyColor.getNum(); ++k) background_.SkyColors.push_back(ColorOf(node->skyColor[k]));
      for (int k = 0; k < node->skyAngle.getNum(); ++k) background_.SkyAngles.push_back(node->skyAngle[k]);
      for (int k = 0; k < node->groundColor.getNum(); ++k)
        background_.GroundColors.push_back(ColorOf(node->groundColor[k]));
      for (int k = 0; k < node->groundAngle.getNum(); ++k) background_.GroundAngles.push_back(node->groundAngle[k]);
    }
    if (path->getLength() >= 2) {
      auto* parent = static_cast<SoGroup*>(path->getNodeFromTail(1));
      const int index = path->getIndexFromTail(0);
      // The placeholder draws nothing and keeps the siblings' positions. The colours are copied
      // beforehand, as the replacement may free the node. The check skips a place where the child
      // is no longer this node.
      if (parent->isOfType(SoGroup::getClassTypeId()) && parent->getChild(index) == node)
        parent->replaceChild(index, new SoInfo);
    }
  }

  coin_->viewpoints.clear();
  viewpointNames_.clear();
  const SoPathList viewpoints = FindAll(scene, SoVRMLViewpoint::getClassTypeId());
  SoGetMatrixAction matrix(SbViewportRegion(640, 480));
  for (int i = 0; i < viewpoints.getLength(); ++i) {
    auto* node = static_cast<SoVRMLViewpoint*>(viewpoints[i]->getTail());
    matrix.apply(viewpoints[i]);
    SbVec3f translation, scale;
    SbRotation rotation, scaleOrientation;
    matrix.getMatrix().getTransform(translation, rotation, scale, scaleOrientation);
    Viewpoint viewpoint;
    // Under a translation of (5, 0, 0), a position of (0, 0, 10) becomes (5, 0, 10).
    matrix.getMatrix().multVecMatrix(node->position.getValue(), viewpoint.Position);
    // Coin applies the left factor first: the viewpoint's own turn, then that of the transforms
    // above it.
    viewpoint.Orientation = node->orientation.getValue() * rotation;
    viewpoint.FieldOfView = node->fieldOfView.getValue();
    coin_->viewpoints.push_back(viewpoint);
    // Names and viewpoints are filled together, so an index into one fits the other.
    viewpointNames_.push_back(node->description.getValue().getString());
  }

  SoGetBoundingBoxAction bounds(SbViewportRegion(640, 480));
  bounds.apply(scene);
  coin_->bounds = bounds.getBoundingBox();
  // The root takes its reference here, before the local one is dropped below; the other order
  // would delete the scene.
  coin_->SetScene(scene);
  scene->unref();
}

void TCoinScene::Clear()
{
  coin_->EndRead();
  coin_->SetScene(nullptr);
  readError_.clear();
  nodeCount_ = 0;
  viewpointNames_.clear();
  coin_->viewpoints.clear();
  background_ = {};
}

bool TCoinScene::HasScene() const
{
  return coin_->Scene() != nullptr;
}

void TCoinScene::ViewStart()
{
  if (coin_->viewpoints.empty()) ViewAll();
  else ViewViewpoint(0);
}

void TCoinScene::ViewAll()
{
  SoPerspectiveCamera* camera = coin_->camera;
  // With viewpoints present the current direction is kept and only the distance and place change.
  if (coin_->viewpoints.empty()) camera->orientation.setValue(SbRotation::identity());
  camera->heightAngle = DefaultFieldOfView;
  if (SoNode* scene = coin_->Scene()) {
    const short height = 480;
    // Fits the scene using the orientation and height angle set above. An aspect of 4:3 gives a
    // 640 x 480 region.
    camera->viewAll(scene, SbViewportRegion(static_cast<short>(height * coin_->aspect), height));
  }
  UpdateHeadlight();
}

void TCoinScene::ViewViewpoint(int index)
{
  if (index < 0 || index >= static_cast<int>(coin_->viewpoints.size())) return;
  const Viewpoint& viewpoint = coin_->viewpoints[static_cast<std::size_t>(index)];
  SoPerspectiveCamera* camera = coin_->camera;
  camera->position = viewpoint.Position;
  camera->orientation = viewpoint.Orientation;
  camera->heightAngle = viewpoint.FieldOfView;
  // The point turned about: where the view's axis passes the scene's centre.
  SbVec3f direction;
  viewpoint.Orientation.multVec(SbVec3f(0, 0, -1), direction);
  float focal = 10;
  if (!coin_->bounds.isEmpty()) {
    // Distance along the view's axis to the level of the centre. From (0, 0, 10) looking down -z
    // at a 2 x 2 x 2 box around the origin it is 10.
    const float ahead = (coin_->bounds.getCenter() - viewpoint.Position).dot(direction);
    float dx, dy, dz;
    coin_->bounds.getSize(dx, dy, dz);
    const float radius = std::sqrt(dx * dx + dy * dy + dz * dz) / 2;
    // A centre behind the eye or almost at it gives no usable distance, so the radius stands in:
    // inside that same box, at its centre, 1.73. The floor keeps a scene of no size from giving 0.
    focal = ahead > radius * 0.05f ? ahead : std::max(radius, 1e-3f);
  }
  camera->focalDistance = focal;
  UpdateHeadlight();
}

void TCoinScene::Orbit(float yaw, float pitch)
{
  SoPerspectiveCamera* camera = coin_->camera;
  SbRotation orientation = camera->orientation.getValue();
  SbVec3f direction;
  orientation.multVec(SbVec3f(0, 0, -1), direction);
  const float focal = camera->focalDistance.getValue();
  // This centre stays fixed while the camera circles it at an unchanged distance. From (0, 0, 10)
  // with focal distance 10, a yaw of pi/2 ends at (10, 0, 0).
  const SbVec3f center = camera->position.getValue() + direction * focal;
  // Turntable: yaw about the world's up axis, pitch about the camera's own
  // right axis.
  orientation = SbRotation(SbVec3f(1, 0, 0), pitch) * orientation * SbRotation(SbVec3f(0, 1, 0), yaw);
  orientation.multVec(SbVec3f(0, 0, -1), direction);
  camera->orientation = orientation;
  camera->position = center - direction * focal;
  UpdateHeadlight();
}

void TCoinScene::Pan(float right, float up)
{
  SoPerspectiveCamera* camera = coin_->camera;
  const SbRotation orientation = camera->orientation.getValue();
  SbVec3f rightAxis, upAxis;
  orientation.multVec(SbVec3f(1, 0, 0), rightAxis);
  orientation.multVec(SbVec3f(0, 1, 0), upAxis);
  const float visibleHeight =
      2 * camera->focalDistance.getValue() * std::tan(camera->heightAngle.getValue() / 2);
  // right and up are fractions of the height visible at the focal distance. At distance 10 and the
  // default angle that is 8.28, so right = 0.5 moves the camera 4.14 to the left and the scene
  // appears to move right.
  camera->position = camera->position.getValue() - (rightAxis * right + upAxis * up) * visibleHeight;
}

void TCoinScene::Zoom(float factor)
{
  SoPerspectiveCamera* camera = coin_->camera;
  SbVec3f direction;
  camera->orientation.getValue().multVec(SbVec3f(0, 0, -1), direction);
  const float focal = camera->focalDistance.getValue();
  const SbVec3f center = camera->position.getValue() + direction * focal;
  // A factor below 1 goes closer: 10 times 0.5 gives 5. The floor stops the camera short of the
  // centre, even for a factor of 0 or less.
  const float closer = std::max(focal * factor, 1e-4f);
  camera->focalDistance = closer;
  camera->position = center - direction * closer;
}

// Has to follow every change of the camera's orientation; Pan and Zoom leave that alone and need
// no call.
void TCoinScene::UpdateHeadlight()
{
  coin_->headlightTurn->rotation = coin_->camera->orientation.getValue();
}

void TCoinScene::UpdateNearFar()
{
  SoPerspectiveCamera* camera = coin_->camera;
  const SbBox3f& bounds = coin_->bounds;
  if (bounds.isEmpty()) {
    camera->nearDistance = 0.1f;
    camera->farDistance = 100;
    return;
  }
  SbVec3f direction;
  camera->orientation.getValue().multVec(SbVec3f(0, 0, -1), direction);
  const SbVec3f& low = bounds.getMin();
  const SbVec3f& high = bounds.getMax();
  float nearest = 1e30f, farthest = -1e30f;
  for (int corner = 0; corner < 8; ++corner) {
    // Each bit of corner picks the high or low end of one axis: 5 is high x, low y, high z.
    const SbVec3f point(corner & 1 ? high[0] : low[0], corner & 2 ? high[1] : low[1], corner & 4 ? high[2] : low[2]);
    const float distance = (point - camera->position.getValue()).dot(direction);
    nearest = std::min(nearest, distance);
    farthest = std::max(farthest, distance);
  }
  // Everything behind the camera: any planes do.
  if (farthest <= 0) farthest = 1;
  // Corners from 8 to 12 ahead give near 7.6 and far 12.601. With the eye inside the box nearest
  // is negative, and the near plane falls back to far / 5000.
  const float far = farthest * 1.05f + 1e-3f;
  // A near plane too close to the eye costs the depth buffer its precision.
  camera->nearDistance = std::max(nearest * 0.95f, far / 5000);
  camera->farDistance = far;
}

void TCoinScene::DrawBackground(int width, int height)
{
  const TSceneBackground& background = background_;
  // Without angles there is one colour throughout, and a clear is enough.
  const bool plain = background.SkyAngles.empty() && background.GroundAngles.empty();
  if (plain || !HasScene()) {
    const TSceneColor color = background.SkyColors.empty() ? TSceneColor{0, 0, 0} : background.SkyColors.front();
    glClearColor(color.Red, color.Green, color.Blue, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return;
  }
  // The colour of the direction each point of a grid over the view looks in.
  const SbViewVolume volume = coin_->camera->getViewVolume(static_cast<float>(width) / static_cast<float>(height));
  constexpr int Columns = 16, Rows = 48;
  auto colorAt = [&](int column, int row) {
    SbLine line;
    volume.projectPointToLine(SbVec2f(static_cast<float>(column) / Columns, static_cast<float>(row) / Rows), line);
    // The upward part of a unit direction is the cosine of its angle from the zenith. Rounding may
    // push it just past 1, where acos would give NaN.
    const float up = std::clamp(line.getDirection()[1], -1.0f, 1.0f);
    return background.ColorAt(std::acos(up));
  };
  // Attributes do not include the matrix contents, which are therefore pushed separately below.
  // Coin's drawing after this must find both as they were.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_CULL_FACE);
  glShadeModel(GL_SMOOTH);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glBegin(GL_QUADS);
  for (int row = 0; row < Rows; ++row)
    for (int column = 0; column < Columns; ++column)
      for (const auto& [dc, dr] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{1, 1}, std::pair{0, 1}}) {
        const TSceneColor color = colorAt(column + dc, row + dr);
        glColor3f(color.Red, color.Green, color.Blue);
        // Identity matrices make these clip coordinates: column 0 lies at -1 and column 16 at 1.
        glVertex2f(2.0f * static_cast<float>(column + dc) / Columns - 1, 2.0f * static_cast<float>(row + dr) / Rows - 1);
      }
  glEnd();
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopAttrib();
}

// Needs a current OpenGL context. The background goes first and the depth buffer is cleared after
// it, so it cannot hide the scene.
void TCoinScene::Render(int width, int height, unsigned cacheContext)
{
  // A view of no height would otherwise divide by zero in the aspect ratio.
  width = std::max(width, 1);
  height = std::max(height, 1);
  coin_->aspect = static_cast<float>(width) / static_cast<float>(height);
  glViewport(0, 0, width, height);
  DrawBackground(width, height);
  glClear(GL_DEPTH_BUFFER_BIT);
  if (!HasScene()) return;
  UpdateNearFar();
  SoGLRenderAction& render = *coin_->render;
  render.setViewportRegion(SbViewportRegion(static_cast<short>(width), static_cast<short>(height)));
  // Coin keeps display lists and textures per context number, so the number must identify the
  // context being drawn into.
  render.setCacheContext(cacheContext);
  render.apply(coin_->root);
}
