"""The install component `python`: what it puts under a prefix, and that the
package imports from there alone."""

import os
import subprocess
import sysconfig

import pytest

BUILD = os.environ.get("KELVRML_BUILD_DIR")
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")


@pytest.mark.skipif(not BUILD, reason="KELVRML_BUILD_DIR names the build tree; ctest sets it")
def test_component_installs_the_package_in_debian_layout(tmp_path):
    prefix = tmp_path / "usr"
    subprocess.run([CMAKE, "--install", BUILD, "--component", "python", "--prefix", str(prefix)],
                   check=True, capture_output=True)
    installed = sorted(str(p.relative_to(prefix)) for p in prefix.rglob("*") if p.is_file())
    package = "lib/python3/dist-packages/kelvrmla/"
    module = "_kelvrmla" + sysconfig.get_config_var("EXT_SUFFIX")  # tests run under Debian's python3
    # The Debian package's own documents come with the component, and the
    # README that documents the module.
    docs = ["share/doc/python3-kelvrmla/changelog.Debian.gz", "share/doc/python3-kelvrmla/copyright",
            "share/doc/python3-kelvrmla/README.md.gz"]
    assert installed == sorted([package + name for name in
                                ["__init__.py", "__init__.pyi", "_bounds.py", "_colormaps.py", "_frames.py", "_jobs.py", "_model.py",
                                 "_page.py",
                                 "py.typed", module]] + docs)

    script = ("import kelvrmla, numpy, sys; doc = kelvrmla.Document(); "
              "doc.add_points(numpy.eye(3)); sys.stdout.write(kelvrmla.__file__ + '\\n' + doc.text())")
    env = dict(os.environ, PYTHONPATH=str(prefix / "lib/python3/dist-packages"))
    run = subprocess.run(["/usr/bin/python3", "-c", script], env=env, capture_output=True, text=True, check=True,
                         cwd=tmp_path)
    where, text = run.stdout.split("\n", 1)
    assert where.startswith(str(prefix))
    assert text.startswith("#VRML V2.0 utf8") and "PointSet" in text
