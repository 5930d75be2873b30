#pragma once
// A scene as Coin3D reads and draws it, for the window's 3D view: reading in
// slices, the camera the user moves, the scene's viewpoints and background.
// Coin is used by the user-interface thread only (Debian's Coin is built
// without thread support); the only place that includes Coin's headers.

#include <memory>
#include <string>
#include <vector>

struct TSceneColor {
  float Red = 1, Green = 1, Blue = 1;
};

// The sky and ground of a VRML Background: colours from the zenith (and the
// nadir) outwards, each at an angle in radians from there.
struct TSceneBackground {
  std::vector<TSceneColor> SkyColors{TSceneColor{0, 0, 0}};
  std::vector<float> SkyAngles;
  std::vector<TSceneColor> GroundColors;
  std::vector<float> GroundAngles;

  // The colour seen in a direction at `fromZenith` radians from straight up.
  TSceneColor ColorAt(float fromZenith) const;
};

class TCoinScene {
 public:
  TCoinScene();
  ~TCoinScene();
  TCoinScene(const TCoinScene&) = delete;
  TCoinScene& operator=(const TCoinScene&) = delete;

  // Coin's version, e.g. "4.0.0".
  static std::string CoinVersion();

  // Starts reading VRML text; relative urls are looked up in folder. The
  // previous scene stays shown until the new one is read whole.
  void BeginRead(std::string text, const std::string& folder);
  // Reads root nodes for about budgetMilliseconds; true once the read has
  // ended, well or not.
  bool ReadSome(int budgetMilliseconds);
  bool Reading() const;
  // How much of the text has been read, 0 to 1.
  double ReadFraction() const;
  // Drops the scene and any read in progress.
  void Clear();

  bool HasScene() const;
  // Why the last read gave no scene, in Coin's words; empty when it gave one.
  const std::string& ReadError() const { return readError_; }
  // Distinct nodes of the scene, a node used several times counted once.
  int NodeCount() const { return nodeCount_; }
  // Descriptions of the scene's viewpoints in file order ("" for none given).
  const std::vector<std::string>& Viewpoints() const { return viewpointNames_; }
  const TSceneBackground& Background() const { return background_; }

  // Camera: the scene's first viewpoint, or the whole scene where it has none.
  void ViewStart();
  void ViewAll();
  void ViewViewpoint(int index);
  // Turns the camera about the point it looks at, in radians: yaw about its
  // up direction, pitch about its right direction.
  void Orbit(float yaw, float pitch);
  // Moves the camera sideways and up by fractions of the view's height.
  void Pan(float right, float up);
  // factor < 1 moves closer to the point looked at.
  void Zoom(float factor);

  // Draws into the current GL context, background first, at this size in
  // pixels. cacheContext tells Coin which context it is drawing into.
  void Render(int width, int height, unsigned cacheContext);

 private:
  struct Coin;
  void FinishRead();
  void UpdateNearFar();
  void UpdateHeadlight();
  void DrawBackground(int width, int height);

  std::unique_ptr<Coin> coin_;
  std::string readError_;
  int nodeCount_ = 0;
  std::vector<std::string> viewpointNames_;
  TSceneBackground background_;
};
