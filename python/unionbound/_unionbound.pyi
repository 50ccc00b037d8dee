# The compiled part of the package, for type checkers: its functions are called by the package's
# front only, which gives the public functions their types.
from typing import Any

def __getattr__(name: str) -> Any: ...
