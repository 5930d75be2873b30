"""The pages under test, written by kel_vrml_scene (KEL_SCENE_PROGRAM) into
a folder of the session's own, and the browsers that open them."""

import os
import subprocess
import sys
import tempfile

import pytest

sys.path.insert(0, os.path.dirname(__file__))

from browsers import Chromium  # noqa: E402

EXAMPLES = [2, 12, 22, 32, 42]
SAMPLES = [101, 102, 103]


@pytest.fixture(scope="session")
def pages():
    """{id: path} of every example's and sample's page."""
    program = os.environ["KEL_SCENE_PROGRAM"]
    folder = tempfile.mkdtemp(prefix="kel-pages-")
    written = {}
    for scene in EXAMPLES + SAMPLES:
        written[scene] = os.path.join(folder, "scene%d.html" % scene)
        subprocess.run([program, str(scene), "-o", written[scene]], check=True)
    yield written
    subprocess.run(["rm", "-rf", folder])


@pytest.fixture(scope="session")
def scratch():
    folder = tempfile.mkdtemp(prefix="kel-page-scratch-")
    yield folder
    subprocess.run(["rm", "-rf", folder])


@pytest.fixture(scope="session")
def chromium():
    browser = Chromium()
    yield browser
    browser.close()
