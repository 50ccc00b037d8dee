"""The Python module of unionbound, built by the project's own CMake: the package's front from
python/unionbound/, its extension _unionbound from the target unionbound_python."""

import importlib.util
import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Command, Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).parent.resolve()


def project_version():
    """The version of project() in CMakeLists.txt, the project's one record of it."""
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(unionbound VERSION ([0-9.]+)", text).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        subprocess.check_call(
            ["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
             "-DUNIONBOUND_TESTS=OFF", "-DUNIONBOUND_PYTHON=ON",
             f"-DPython3_EXECUTABLE={sys.executable}"])
        subprocess.check_call(["cmake", "--build", str(build), "--target", "unionbound_python",
                               "-j", str(os.cpu_count() or 1)])
        built = next((build / "python" / "unionbound").glob("_unionbound*.so"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


class NoWheel(Command):
    """Stands in for bdist_wheel where neither setuptools (70.1 on) nor the package wheel
    brings one, so that pip says what to install rather than "invalid command 'bdist_wheel'"."""

    user_options = []

    def initialize_options(self):
        pass

    def finalize_options(self):
        sys.exit(wheel_missing_message(sys.executable))

    def run(self):
        pass


def wheel_missing_message(python):
    """What to do when the package wheel is missing, for the Python that runs pip: Debian's
    python3-wheel serves only the distribution's own Python."""
    message = (f"error: pip install builds a wheel, and the setuptools of {python} needs the "
               "package wheel for it, which this Python does not have. ")
    if os.path.realpath(python).startswith("/usr/bin/"):
        return message + "On Debian it is python3-wheel, which tools/setup installs."
    return message + ("Either use the distribution's Python, for which tools/setup installs "
                      "python3-wheel (/usr/bin/python3 -m pip install --no-build-isolation .), "
                      f"or install wheel for this one ({python} -m pip install wheel).")


def wheel_missing():
    return (importlib.util.find_spec("wheel") is None
            and importlib.util.find_spec("setuptools.command.bdist_wheel") is None)


setup(
    version=project_version(),
    packages=["unionbound"],
    package_dir={"": "python"},
    package_data={"unionbound": ["py.typed", "_unionbound.pyi"]},
    ext_modules=[Extension("unionbound._unionbound", sources=[])],
    cmdclass={"build_ext": CMakeBuild, **({"bdist_wheel": NoWheel} if wheel_missing() else {})},
    # Beside the CMake build folders (build*/, ignored), not in tools/run-example's build/.
    options={"build": {"build_base": "build-python"}},
)
