-- The scripts' version of the package's content.
Tovrin.XLog.Log("demo", "scripts version 1")
return 1
