-- The scripts' version of the served content: a changed block of the update.
Tovrin.XLog.Log("demo", "scripts version 2")
return 2
